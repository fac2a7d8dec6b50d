# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for velmora

set -l velmora_commands now play stop toggle menu stations shortcuts say

complete -c velmora -f
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -s h -l help -d 'Show the usage and exit'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -s V -l version -d 'Show the version and exit'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a now -d 'Print the song on air'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a play -d 'Play a station'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a stop -d 'Stop the radio'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a toggle -d 'Play the last station, or stop the radio'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a menu -d 'Open the menu at the tray icon'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a stations -d 'List the stations'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a shortcuts -d 'List the phrases that say understands'
complete -c velmora -n "not __fish_seen_subcommand_from $velmora_commands" -a say -d 'Perform a phrase'

# The station ids of the catalog, in menu order, with their names: one station
# after play or now.
complete -c velmora -n "__fish_seen_subcommand_from play now; and test (count (commandline -opc)) -eq 2" -a "
sro\tSlovensko
devin\tDevín
_fm\tRádio_FM
patria\tPatria
slovakia-int\t'Slovakia International'
klasika\tKlasika
litera\tLitera
radiozurnal\tRádiožurnál
dvojka\tDvojka
vltava\tVltava
plus\tPlus
wave\tWave
d-dur\tD-Dur
jazz\tJazz"

complete -c velmora -n "__fish_seen_subcommand_from stations" -l search -r -d 'Keep the stations whose name contains TEXT'
