# Bash completion for quenchip and quenlow: their options, short and long, and file names
# after --rom and --image (also --rom=FILE). Installed where Debian's bash-completion loads a command's
# completion from, as quenchip and as quenlow; it needs nothing of bash-completion itself.

_quenlix_complete() {
    local current=${COMP_WORDS[COMP_CWORD]} previous="" before=""
    [ "$COMP_CWORD" -ge 1 ] && previous=${COMP_WORDS[COMP_CWORD - 1]}
    [ "$COMP_CWORD" -ge 2 ] && before=${COMP_WORDS[COMP_CWORD - 2]}
    # Bash breaks "--rom=bios" into "--rom", "=" and "bios".
    if [ "$previous" = "=" ]; then
        previous=$before
    elif [ "$current" = "=" ]; then
        current=""
    fi
    COMPREPLY=()
    case $previous in
    --rom | --image)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
        return 0
        ;;
    -h | --help | -V | --version)
        return 0
        ;;
    esac

    # Short and long forms; one memory source at most, and each option once.
    local options=(-l --list --image --rom -h --help -V --version) word given=()
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in
        -l | --list) given+=(-l --list) ;;
        --rom | --image) given+=(--rom --image) ;;
        --) return 0 ;;
        esac
    done
    local offered=()
    for word in "${options[@]}"; do
        [[ " ${given[*]} " == *" $word "* ]] || offered+=("$word")
    done
    mapfile -t COMPREPLY < <(compgen -W "${offered[*]}" -- "$current")
}

complete -F _quenlix_complete quenchip quenlow
