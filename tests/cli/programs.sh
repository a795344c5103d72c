#!/bin/sh
# The programs as a user runs them, on SDL's dummy drivers: exact texts and
# exit statuses.  $1 is the folder of the binaries.
set -u
bin=$1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() {  # name expected-status actual-status expected-output-file actual-output-file
  if [ "$2" != "$3" ]; then echo "FAIL $1: status $3, expected $2"; fail=1; fi
  if ! cmp -s "$4" "$5"; then echo "FAIL $1: output differs"; diff "$4" "$5" | head -20; fail=1; fi
}

# The usage text after the banner, as UTF-8, status 1.
"$bin/falgor" only.3ds > out.txt 2>/dev/null; status=$?
{
  printf ' FALGOR \342\226\240 moteur 3D temps r\303\251el \342\226\240 THEKROVA                        (c) 1996-2026'
  printf '\nUSAGE: FALGOR <fichier.3DS> <fichier.PCX> [options]\n'
  printf '\n Options :'
  printf '\n /b1 <force [0..255]> : Blur Type 1 (scenes fond noir)'
  printf '\n /b2 : Blur Type 2 (scenes avec fond)'
  printf '\n /focale <valeur> : Focale (defaut=256)'
  printf '\n /f1 <fond.PCX> : fond statique 320x200'
  printf '\n /f2 <fond.PCX> : fond scroll 640x400'
  printf '\n /f3 <x.PCX> <y.PCX> : fond d\303\251form\303\251'
  printf '\n /trans < r v b (max 63)> : couleur transparence dft = 63 63 63'
  printf '\n /precalc <images/sec>'
  printf "\n /loop : boucle l'animation"
  printf "\n /creeinfo <fichierinfos> : cree un fichier d'informations"
  printf "\n /info     <fichierinfos> : utilise un fichier d'informations"
  printf '\n /capture : derniere img -> map 0'
  printf '\n /loupe <x.PCX> <Y.PCX>   : pour les mioppes '
  printf '\n /lib <librairie> : utilise une librairie cree avec DOVOVE'
  printf '\n'
} > expect.txt
check "falgor usage" 1 "$status" expect.txt out.txt

for value in 256 12x; do
  "$bin/falgor" a.3ds b.pcx /b1 $value > out.txt 2>/dev/null; status=$?
  # The options are read before the banner is printed.
  printf '\nErreur : Mauvais parametres :(' > expect.txt
  check "falgor /b1 $value" 0 "$status" expect.txt out.txt
done

# The show without its data ends before any graphics, status 0.
"$bin/thekrova" < /dev/null > out.txt 2>/dev/null; status=$?
printf 'Music module not found: VUZUROZA.VI must lie in the current directory.\n' > expect.txt
check "thekrova without data" 0 "$status" expect.txt out.txt

# The port's options: help and version on standard output, a wrong option
# on standard error with status 2, before anything else happens.
export XDG_CONFIG_HOME="$work/config"
"$bin/thekrova" --help > out.txt; status=$?
[ "$status" = 0 ] && grep -q -- '--start N' out.txt || { echo "FAIL thekrova --help"; fail=1; }
"$bin/thekrova" --version > out.txt; status=$?
[ "$status" = 0 ] && grep -q '^thekrova [0-9]' out.txt || { echo "FAIL thekrova --version"; fail=1; }
for args in "--loud" "--start 0" "--window big"; do
  "$bin/thekrova" $args < /dev/null > out.txt 2> err.txt; status=$?
  [ "$status" = 2 ] && [ ! -s out.txt ] && grep -q '^thekrova: ' err.txt ||
    { echo "FAIL thekrova $args: status $status"; fail=1; }
done
# A damaged settings file is reported and ignored.
mkdir -p config/thekrova && printf 'volume = 11\n' > config/thekrova/thekrova.conf
"$bin/thekrova" < /dev/null > out.txt 2> err.txt; status=$?
[ "$status" = 0 ] && grep -q 'settings ignored' err.txt && grep -q 'Music module not found' out.txt ||
  { echo "FAIL thekrova with damaged settings: status $status"; fail=1; }

# A generated scene played through the SDL backend to its statistics.
show="$bin/../show"
if [ -f "$show/THEKROVA.ZOL" ]; then
  ln -s "$show/THEKROVA.ZOL" THEKROVA.ZOL
  "$bin/falgor" krova0.3ds garm.pcx /lib THEKROVA.ZOL > out.txt 2>/dev/null; status=$?
  [ "$status" = 0 ] && grep -q '^NOMBRE D.OBJETS : 9$' out.txt && grep -q '^NOMBRE D.IMAGES : [1-9]' out.txt ||
    { echo "FAIL falgor playing krova0.3ds (status $status)"; cat out.txt; fail=1; }
  # The same scene recorded: pictures named by the shown frame's number.
  "$bin/thekrova-record" --png frames --every 50 -- krova0.3ds garm.pcx /lib THEKROVA.ZOL > out.txt; status=$?
  ls frames | head -3 > names.txt
  printf 'frame000000.png\nframe000050.png\nframe000100.png\n' > expect.txt
  check "thekrova-record --png --every" 0 "$status" expect.txt names.txt
fi

# thekrova-record: help and version on standard output; every output path
# is tried before the run, so a bad one ends at once with status 2, a
# message naming it on standard error and nothing on standard output.
for opt in -h --help; do
  "$bin/thekrova-record" $opt > out.txt 2> err.txt; status=$?
  [ "$status" = 0 ] && grep -q '^usage: thekrova-record' out.txt && [ ! -s err.txt ] ||
    { echo "FAIL thekrova-record $opt"; fail=1; }
done
"$bin/thekrova-record" --version > out.txt; status=$?
[ "$status" = 0 ] && grep -q '^thekrova-record [0-9]' out.txt || { echo "FAIL thekrova-record --version"; fail=1; }
"$bin/thekrova-record" --frobnicate > out.txt 2> err.txt; status=$?
[ "$status" = 2 ] && [ ! -s out.txt ] && grep -q '^usage: thekrova-record' err.txt ||
  { echo "FAIL thekrova-record unknown option"; fail=1; }
printf 'x' > plain
mkdir -p folder
while read -r option path; do
  "$bin/thekrova-record" $option "$path" > out.txt 2> err.txt; status=$?
  [ "$status" = 2 ] && [ ! -s out.txt ] && grep -qF "$path" err.txt ||
    { echo "FAIL thekrova-record $option $path: status $status"; cat err.txt; fail=1; }
done <<EOF
--png plain/frames
--png plain
--sheet missing/sheet.png
--sheet folder
--hashes missing/hashes.txt
--hashes plain/hashes.txt
--video plain/show.mkv
--video folder
--video show.avi
--video-size 1600x
--wav missing/show.wav
EOF

# dovove: help, a round trip, and errors on standard error.
"$bin/dovove" --help > out.txt; status=$?
[ "$status" = 0 ] && grep -q '^usage: dovove pack' out.txt || { echo "FAIL dovove --help"; fail=1; }
printf 'abc' > one.txt
"$bin/dovove" pack T.ZOL one.txt && "$bin/dovove" list T.ZOL > out.txt
printf 'one.txt           5124          3\n' > expect.txt
check "dovove list" 0 0 expect.txt out.txt
"$bin/dovove" pack T.ZOL missing.txt > out.txt 2> err.txt; status=$?
[ "$status" != 0 ] && [ ! -s out.txt ] && grep -q missing.txt err.txt || { echo "FAIL dovove error"; fail=1; }
"$bin/dovove" frobnicate > out.txt 2> err.txt; status=$?
[ "$status" = 2 ] && [ ! -s out.txt ] && grep -q '^usage: dovove' err.txt || { echo "FAIL dovove unknown command"; fail=1; }
"$bin/dovove" -h > out.txt; status=$?
[ "$status" = 0 ] && grep -q -- '--keep-old-files' out.txt || { echo "FAIL dovove -h"; fail=1; }
"$bin/dovove" --version > out.txt; status=$?
[ "$status" = 0 ] && grep -q '^dovove [0-9]' out.txt || { echo "FAIL dovove --version"; fail=1; }
for args in "-C" "-x" "-C out -q"; do
  "$bin/dovove" extract T.ZOL $args > /dev/null 2> err.txt; status=$?
  [ "$status" = 2 ] && grep -q '^usage: dovove' err.txt || { echo "FAIL dovove extract $args: status $status"; fail=1; }
done
# -k in either spelling keeps a file the folder already has.
mkdir out
for keep in -k --keep-old-files; do
  printf 'mine' > out/one.txt
  "$bin/dovove" extract T.ZOL "$keep" -C out && [ "$(cat out/one.txt)" = mine ] || { echo "FAIL dovove $keep"; fail=1; }
done
"$bin/dovove" extract T.ZOL -C out one.txt && [ "$(cat out/one.txt)" = abc ] || { echo "FAIL dovove extract over a file"; fail=1; }
exit $fail
