# bash completion for tarnwick
#
# Offers the switches after a '-', and otherwise file names: packet files
# (*.pkt, *.PKT) and directories first, then every other file, so that a
# packet is one Tab away and nothing else is out of reach; a name that
# begins with '-' comes with ./ in front, so that it is not a switch.

_tarnwick() {
  # bash cuts a word at each character of COMP_WORDBREAKS, so that
  # 2:5020_1042.pkt reaches here as the three words 2, : and 5020_1042.pkt.
  # Where no blank stands between them on the line, the pieces cut at a
  # character that a name may hold unquoted (: = @) are joined again.
  local breaks=${COMP_WORDBREAKS//[^:=@]/}
  local i=$COMP_CWORD cur=${COMP_WORDS[COMP_CWORD]}
  local before=${COMP_LINE:0:${COMP_POINT:-0}}
  before=${before%"$cur"}
  local word prev
  while ((i > 1)) && [[ -n $breaks ]]; do
    word=${COMP_WORDS[i]} prev=${COMP_WORDS[i - 1]}
    if [[ -n $word && -z ${word//[$breaks]/} ]] || [[ -n $prev && -z ${prev//[$breaks]/} ]]; then
      [[ $before == *"$prev" ]] || break
      cur=$prev$cur
      before=${before%"$prev"}
      ((i--))
    else
      break
    fi
  done
  # bash puts a candidate in place of the text after the last of those
  # characters only (an @ stays in that text), so that is what is offered.
  local lead=""
  if [[ -n $breaks && $cur == *[$breaks]* ]]; then
    lead=${cur%"${cur##*[$breaks]}"}
    lead=${lead%@}
  fi

  COMPREPLY=()
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-t -t-' -- "$cur")
    return 0
  fi
  # compgen prints one name a line, so a name that holds a line feed would
  # come out as two: such names are left out (-X).
  local newline=$'*\n*'
  # The folders come from compgen itself, which expands a leading ~ as the
  # names are matched: a test of the name as written would not.
  local packets=() folders=() others=() name
  local -A folder=()
  while IFS= read -r name; do
    folder[$name]=1
  done < <(compgen -d -X "$newline" -- "$cur")
  while IFS= read -r name; do
    name=${name#"$lead"}
    if [[ -n ${folder[$lead$name]+set} ]]; then
      folders+=("$name")
    elif [[ $name == *.pkt || $name == *.PKT ]]; then
      packets+=("$name")
    else
      others+=("$name")
    fi
  done < <(compgen -f -X "$newline" -- "$cur" | LC_ALL=C sort)
  # A name that begins with - would be taken as a switch: it is offered
  # with ./ in front. (A word that begins with - is completed as a switch
  # above, so only a word with nothing typed yet reaches such a name.)
  if [[ -z $lead ]]; then
    packets=("${packets[@]/#-/./-}")
    folders=("${folders[@]/#-/./-}")
    others=("${others[@]/#-/./-}")
  fi
  # bash tests what it puts in place for a folder, which is not one when
  # it is only the end of a name: such a folder is marked here.
  if [[ -n $lead ]] && ((${#folders[@]})); then
    folders=("${folders[@]/%//}")
    if ((${#packets[@]} + ${#others[@]} == 0 && ${#folders[@]} == 1)); then
      compopt -o nospace 2>/dev/null
    fi
  fi
  COMPREPLY=("${packets[@]}" "${folders[@]}" "${others[@]}")
  # Names are files: quote them and mark folders; keep the order above.
  compopt -o filenames 2>/dev/null
  compopt -o nosort 2>/dev/null
  return 0
}

complete -F _tarnwick tarnwick
