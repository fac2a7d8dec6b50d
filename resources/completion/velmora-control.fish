# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for velmora-control

complete -c velmora-control -f
complete -c velmora-control -l describe -d "Print the control's configuration"
complete -c velmora-control -s h -l help -d 'Show the usage and exit'
