# bash completion for folderbeacon                          -*- shell-script -*-
#
# Completes the options --install, --uninstall, --check, -h and --help (and
# their one-dash forms), and true/false after "--option=". Options are only
# offered where the program still reads them: not after "--" and not after the
# first positional argument (the link), since everything from there on is
# positional. Works with and without the bash-completion package loaded.

_folderbeacon()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options="--install --uninstall --check --help -h"
    COMPREPLY=()

    # "--install=" is split into "--install" "=" when COMP_WORDBREAKS holds
    # "=": complete the value of a boolean option.
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == -*=* ]]; then
        # "=" is not a word break here: complete the whole "--name=value".
        local name=${cur%%=*}
        case ${name#-} in
            install | -install | uninstall | -uninstall | check | -check)
                mapfile -t COMPREPLY < <(compgen -P "$name=" -W "true false" -- "${cur#*=}")
                ;;
        esac
        return 0
    else
        prev=
    fi
    if [[ -n $prev ]]; then
        case ${prev#-} in
            install | -install | uninstall | -uninstall | check | -check)
                mapfile -t COMPREPLY < <(compgen -W "true false" -- "$cur")
                ;;
        esac
        return 0
    fi

    # Option parsing stops at "--" and at the first argument that is not an
    # option; nothing after that point is an option.
    local i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == = ]]; then
            ((i++))
            continue
        fi
        if [[ $word == -- || ${#word} -lt 2 || $word != -* ]]; then
            return 0
        fi
    done

    case $cur in
        --*) mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur") ;;
        -?*) mapfile -t COMPREPLY < <(compgen -W "-install -uninstall -check -help -h" -- "$cur") ;;
        *) mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur") ;;
    esac
    return 0
} &&
    complete -F _folderbeacon folderbeacon

# ex: filetype=sh
