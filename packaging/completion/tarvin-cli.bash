# Completion of tarvin-cli's commands, options, option values and file names, for bash.

_tarvin_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="info export new add delete loop thumbnail convert"
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$commands -h --help --version" -- "$cur")
        return
    fi

    # Each command's options; those that take a value, as the positional arguments are counted past them.
    local command=${COMP_WORDS[1]} options valued
    case $command in
        info) options="--json" ;;
        export) options="--frame --out-dir --format --scale -o --columns" ;;
        new) options="--cf62 --mc60 --loop -o" ;;
        add) options="--after -o" ;;
        delete | loop) options="-o" ;;
        thumbnail) options="--size --frame" ;;
        convert)
            options="--json --cf62 --mc60 -o --colours --fit --size --background --resample --dither"
            options+=" --all-frames --keep --from --to --frame-time --grid --cell --loop --green-is-transparent"
            ;;
        *) return ;;
    esac
    valued=" --frame --out-dir --format --scale -o --columns --after --size --colours --fit --background"
    valued+=" --resample --dither "
    [[ $command == convert ]] && valued+="--loop --keep --from --to --frame-time --grid --cell "

    case $prev in
        --format) mapfile -t COMPREPLY < <(compgen -W "bmp png gif webp sheet" -- "$cur") && return ;;
        --colours) mapfile -t COMPREPLY < <(compgen -W "8bit 16bit" -- "$cur") && return ;;
        --fit) mapfile -t COMPREPLY < <(compgen -W "cover contain stretch" -- "$cur") && return ;;
        --resample) mapfile -t COMPREPLY < <(compgen -W "smooth nearest" -- "$cur") && return ;;
        --dither) mapfile -t COMPREPLY < <(compgen -W "none ordered diffuse" -- "$cur") && return ;;
        --keep) mapfile -t COMPREPLY < <(compgen -W "first whole ping-pong" -- "$cur") && return ;;
        --from | --to | --frame-time | --grid | --cell) return ;;
        --out-dir)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        -o)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
    esac
    if [[ $command == convert && $prev == --loop ]]; then
        mapfile -t COMPREPLY < <(compgen -W "on off" -- "$cur")
        return
    fi
    [[ $valued == *" $prev "* ]] && return  # a number, a size or a colour
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
        return
    fi

    # Which positional argument this is, counting past the options and their values.
    local k position=0
    for ((k = 2; k < COMP_CWORD; k++)); do
        if [[ ${COMP_WORDS[k]} == -* ]]; then
            [[ $valued == *" ${COMP_WORDS[k]} "* ]] && ((k++))
        else
            ((position++))
        fi
    done
    local pattern='*'
    case $command:$position in
        loop:1)
            mapfile -t COMPREPLY < <(compgen -W "on off" -- "$cur")
            return
            ;;
        delete:1) return ;;  # a frame number
        convert:* | thumbnail:1) pattern='*' ;;
        new:* | add:[1-9]*) pattern='*.[bB][mM][pP]' ;;
        *) pattern='*.[sS][bB][aA]' ;;
    esac
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    if [[ $pattern == '*' ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X "!$pattern" -- "$cur")
    fi
}
complete -F _tarvin_cli tarvin-cli
