# bash completion for folderbeacon-link                     -*- shell-script -*-
#
# Completes the options (and their one-dash forms), true/false after
# "--option=", and file names for the PATH arguments. Options are only
# offered where the program still reads them: not after "--" and not after
# the first PATH, since everything from there on is a PATH. Works with and
# without the bash-completion package loaded.

_folderbeacon_link()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local names="html markdown copy strict uris install-actions uninstall-actions list-actions"
    local options="--html --markdown --copy --strict --uris --install-actions --uninstall-actions --list-actions --help -h"
    COMPREPLY=()

    # "--copy=" is split into "--copy" "=" when COMP_WORDBREAKS holds "=".
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == -*=* ]]; then
        local name=${cur%%=*}
        name=${name#-}
        name=${name#-}
        [[ " $names " == *" $name "* ]] &&
            mapfile -t COMPREPLY < <(compgen -P "${cur%%=*}=" -W "true false" -- "${cur#*=}")
        return 0
    else
        prev=
    fi
    if [[ -n $prev ]]; then
        local name=${prev#-}
        name=${name#-}
        [[ " $names " == *" $name "* ]] && mapfile -t COMPREPLY < <(compgen -W "true false" -- "$cur")
        return 0
    fi

    # Option parsing stops at "--" and at the first argument that is not an
    # option; from there on every word is a PATH.
    local i word paths=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == = ]]; then
            ((i++))
            continue
        fi
        if [[ $word == -- || ${#word} -lt 2 || $word != -* ]]; then
            paths=1
            break
        fi
    done

    if [[ -z $paths && $cur == -* ]]; then
        if [[ $cur == --* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$(printf -- '-%s ' $names help h)" -- "$cur")
        fi
        return 0
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
} &&
    complete -F _folderbeacon_link folderbeacon-link

# ex: filetype=sh
