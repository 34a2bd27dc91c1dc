# bash completion for qvn: commands, kinds, options and their values.

# Fills COMPREPLY with the file names that start with $1, one word each
# whatever spaces or other characters they hold.
_qvn_files() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$1"))
}

_qvn() {
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=${COMP_WORDS[1]}
    local kinds="headboard loading1 loading2 footer load"

    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "make preview check restore info kinds wrap unwrap edit help --help --version" -- "$cur"))
        return
    fi
    case $prev in
        -o|--output) _qvn_files "$cur"; return ;;
        --fit) COMPREPLY=($(compgen -W "stretch crop pad" -- "$cur")); return ;;
        --focus) COMPREPLY=($(compgen -W "0.5,0.5 0,0.5 1,0.5 0.5,0 0.5,1" -- "$cur")); return ;;
        --chroma) COMPREPLY=($(compgen -W "half full" -- "$cur")); return ;;
        --to) COMPREPLY=($(compgen -W "png" -- "$cur")); return ;;
        --background) COMPREPLY=($(compgen -W "checker none" -- "$cur")); return ;;
        --with) COMPREPLY=($(compgen -c -- "$cur")); return ;;
        --quality) COMPREPLY=($(compgen -W "75 85 95 99" -- "$cur")); return ;;
        --size|--for) COMPREPLY=($(compgen -W "800x600 1024x768 1280x1024 1366x768 1600x900 1920x1080 2560x1440" -- "$cur")); return ;;
    esac
    local options
    case $command in
        make) options="-o --fit --focus --for --quality --chroma --no-backup --drop-twins --help" ;;
        preview) options="-o --size --background --force --help" ;;
        check) options="--json --all-containers --help" ;;
        restore) options="--list --help" ;;
        wrap) options="-o --no-backup --fix --as-is --help" ;;
        edit) options="--with --help" ;;
        unwrap) options="-o --to --force --help" ;;
        help) COMPREPLY=($(compgen -W "make preview check restore info kinds wrap unwrap edit" -- "$cur")); return ;;
        *) options="--help" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # The kind is the first word after make and preview; check takes several.
    if { [ "$COMP_CWORD" -eq 2 ] && [[ $command == make || $command == preview ]]; } ||
       { [ "$COMP_CWORD" -ge 3 ] && [ "$command" = check ]; }; then
        case $command in
            make) COMPREPLY=($(compgen -W "$kinds all screen" -- "$cur")) ;;
            preview) COMPREPLY=($(compgen -W "$kinds screen" -- "$cur")) ;;
            check) COMPREPLY=($(compgen -W "$kinds all screen" -- "$cur")) ;;
        esac
        return
    fi
    _qvn_files "$cur"
}
complete -F _qvn qvn
