# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for velmora and velmora-control

# The station ids of the catalog, in menu order.
_velmora_stations="sro devin _fm patria slovakia-int klasika litera radiozurnal dvojka vltava plus wave d-dur jazz"

_velmora()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local command=${COMP_WORDS[1]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--help --version -h -V" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "now play stop toggle menu stations shortcuts say" -- "$cur"))
        fi
        return 0
    fi
    case $command in
        play|now)
            if [ "$COMP_CWORD" -eq 2 ]; then
                COMPREPLY=($(compgen -W "$_velmora_stations" -- "$cur"))
            fi
            ;;
        stations)
            if [ "$COMP_CWORD" -eq 2 ]; then
                COMPREPLY=($(compgen -W "--search" -- "$cur"))
            fi
            ;;
    esac
    return 0
}

_velmora_control()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "--describe --help -h" -- "$cur"))
    fi
    return 0
}

complete -F _velmora velmora
complete -F _velmora_control velmora-control
