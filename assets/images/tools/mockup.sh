#!/usr/bin/env bash
# Lays the built pictures out the way the game shows them, one PNG per screen,
# with the texts that the game writes itself in its typefaces and sizes, so
# that the pictures can be judged as a player sees them.
#
#   assets/images/tools/mockup.sh BUILD_DIR OUT_DIR
#
# BUILD_DIR is a CMake build folder after the target game_data; the rasterized
# pictures lie in BUILD_DIR/assets/images/{menu,race}_pictures/. Needs
# ImageMagick (convert) and fontconfig (fc-match).
set -euo pipefail
build=${1:?build folder}; out=${2:?output folder}
menu="$build/assets/images/menu_pictures"; race="$build/assets/images/race_pictures"
mkdir -p "$out"; tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
bold=$(fc-match -f '%{file}' 'Liberation Sans:bold')      # "Arial Black"
regular=$(fc-match -f '%{file}' 'Liberation Sans')        # "Arial"
gui=$(fc-match -f '%{file}' 'MathSoftText')               # the GUI's bitmap font

# The layers of the screen being built: "picture x y" lines, drawn in order.
layers=()
pic() { layers+=("$1 $2 $3"); }                           # PNG x y
# frame PNG W H INDEX: one frame of a picture (grid row by row)
frame() {
  local png=$1 w=$2 h=$3 i=$4 cols
  cols=$(( $(identify -format '%w' "$png") / w ))
  local f="$tmp/f$RANDOM$RANDOM.png"
  convert "$png" -crop "${w}x${h}+$(( (i % cols) * w ))+$(( (i / cols) * h ))" +repage "$f"
  echo "$f"
}
# text FONT POINTS COLOUR X Y TEXT [center]: the game's text, its top-left (or
# top centre) at X, Y; sizes in points at 96 dots an inch like the game
text() {
  local f="$tmp/t$RANDOM$RANDOM.png" x=$4
  convert -background none -font "$1" -pointsize "$(( $2 * 4 / 3 ))" -fill "$3" label:"$6" "$f"
  if [[ ${7:-} == center ]]; then x=$(( $4 - $(identify -format '%w' "$f") / 2 )); fi
  layers+=("$f $x $5")
}
# rotated PNG ANGLE PIVOTX PIVOTY X Y: a sprite turned about its pivot
# (fractions of its size), top-left of the unturned sprite at X, Y
rotated() {
  local png=$1 a=$2 px=$3 py=$4 x=$5 y=$6 w h f="$tmp/r$RANDOM$RANDOM.png"
  w=$(identify -format '%w' "$png"); h=$(identify -format '%h' "$png")
  local cx cy; cx=$(awk -v x=$x -v w=$w -v p=$px 'BEGIN{print x + w*p}')
  cy=$(awk -v y=$y -v h=$h -v p=$py 'BEGIN{print y + h*p}')
  local r; r=$(awk -v w=$w -v h=$h 'BEGIN{print int(sqrt(w*w+h*h))+2}')
  # put the pivot in the middle of a square canvas, turn, place the canvas
  convert -size $((2*r))x$((2*r)) xc:none "$png" -geometry "+$(awk -v r=$r -v w=$w -v p=$px 'BEGIN{print int(r - w*p)}')+$(awk -v r=$r -v h=$h -v p=$py 'BEGIN{print int(r - h*p)}')" -composite \
    -distort SRT "$r,$r 1 $a $r,$r" "$f"
  layers+=("$f $(awk -v c=$cx -v r=$r 'BEGIN{print int(c - r)}') $(awk -v c=$cy -v r=$r 'BEGIN{print int(c - r)}')")
}
# render NAME: draws the layers on an 800 x 600 black screen, then starts anew
render() {
  local args=() l p x y
  for l in "${layers[@]}"; do
    read -r p x y <<<"$l"
    args+=("$p" -geometry "+${x}+${y}" -composite)
  done
  convert -size 800x600 xc:black "${args[@]}" "$out/$1.png"
  layers=()
  echo "$out/$1.png"
}

# ---- the common menu look: sky, stars are drawn by the game (left out), the
# planets somewhere on their orbits, the glare, the greeting line
menu_look() {
  pic "$menu/mainback.png" 0 0
  local k=0 x y
  for p in "p1 28 28 85 60 30" "p2 40 40 140 80 200" "p3 48 48 155 110 120" "p4 36 36 170 135 300" "p5 120 96 0 0 0" "p6 60 60 200 150 230"; do
    set -- $p
    x=$(awk -v rx=$4 -v a=$6 -v w=$2 'BEGIN{print int(cos(a*3.14159/180)*rx + 220 - w/2)}')
    y=$(awk -v ry=$5 -v a=$6 -v h=$3 'BEGIN{print int(sin(a*3.14159/180)*ry + 380 - h/2)}')
    pic "$(frame "$menu/$1.png" $2 $3 $k)" "$x" "$y"; k=$((k + 1))
  done
  pic "$menu/light1.png" 147 310
  text "$bold" 8 white 70 8 "                    Hello, Player!         Your score is  120           Target score is:  300           Cars available: 2"
}
button() { pic "$(frame "$menu/$1.png" "$2" "$3" "${6:-0}")" "$4" "$5"; }
cursor() { pic "$(frame "$menu/mousecursor.png" 24 24 3)" "$1" "$2"; }

# logo and loading
pic "$menu/logo.png" 200 180; render logo
pic "$menu/loading.png" 0 0; render loading

# main menu, "OPTIONS" under the pointer
menu_look
button b_stgame 200 40 580 270; button b_opt 143 40 637 315 1; button b_presshere 145 40 635 360
button b_help 105 40 675 405; button b_visit 205 40 575 450; button b_exit 188 40 592 495
cursor 700 330; render main_menu

# help pages
for page in "scr_help 1" "scr_help2 2" "scr_help3 3"; do
  set -- $page
  menu_look; pic "$menu/$1.png" 370 280
  button b_back 100 34 420 505; button b_prev 100 34 535 505; button b_next 100 34 645 505 1
  render "help_$2"
done

# quit
menu_look; pic "$menu/scr_ExitTheGame.png" 368 265
button b_yes 100 34 478 450; button b_no 100 34 598 450; render quit

# options: full screen off, music on, sound on; the note box holds a text
menu_look; pic "$menu/scr_opt.png" 370 250
button b_apply 110 34 460 475; button b_cancel 110 34 600 475 1
button b_off 72 26 636 331 1; button b_on 72 26 636 363 1; button b_on 72 26 636 395 1
pic "$menu/Edit.png" 584 429
text "$gui" 15 'rgb(220,220,220)' 587 431 "Good luck_"
render options

# choose track: an open track with its facts, then a locked one
for variant in open locked; do
  menu_look; pic "$menu/scr_choose.png" 360 280
  if [[ $variant == open ]]; then
    pic "$menu/tr_track2.png" 400 360
    text "$bold" 13 'rgb(120,133,255)' 640 360 "Track 1" center
    facts=("Best time: |1:02:03" "Length:|540.4" "Laps:|5" "Opponents:|4")
  else
    pic "$menu/tr_notav.png" 400 360
    text "$bold" 13 'rgb(120,133,255)' 640 360 "Track 4" center
    facts=("Best time: |--:--:--" "Length:|-" "Laps:|-" "Opponents:|-")
  fi
  y=395
  for f in "${facts[@]}"; do
    text "$bold" 9 white 560 $y "${f%%|*}"; text "$bold" 9 white 700 $y "${f#*|}" center; y=$((y + 20))
  done
  button b_back2 74 30 407 503; button bc_prev 46 34 518 503; button bc_next 46 34 597 503 1
  [[ $variant == open ]] && button bc_race 104 30 649 505
  render "choose_track_$variant"
done

# choose car: the "Speeder" with its four bars
menu_look; pic "$menu/scr_choosecar.png" 360 280
pic "$menu/c_car1.png" 413 363
for b in "378 0.833" "412 0.45" "446 0.85" "476 0.78"; do
  set -- $b; w=$(awk -v s=$2 'BEGIN{print int(150*s)}')
  convert "$menu/bar.png" -resize "${w}x10!" "$tmp/bar$1.png"; pic "$tmp/bar$1.png" 572 "$1"
done
button b_back2 74 30 407 503; button bc_prev 46 34 518 503; button bc_next 46 34 597 503; button bc_race 104 30 649 505 1
render choose_car
# all five cars side by side on the panel
for i in 1 2 3 4 5; do
  menu_look; pic "$menu/scr_choosecar.png" 360 280; pic "$menu/c_car$i.png" 413 363; render "choose_car_$i"
done

# name entry: a name typed, then the empty box with the greyed OK
for variant in typed empty; do
  pic "$menu/mainback.png" 0 0; pic "$menu/scr_entername.png" 370 275
  pic "$menu/e_name.png" 457 406
  if [[ $variant == typed ]]; then
    text "$gui" 17 white 460 408 "Alexandra_"; button b_ok 74 30 530 475
  else
    button b_ok 74 30 530 478 2
  fi
  render "enter_name_$variant"
done

# choose player: ten players, the third highlighted, the first current
pic "$menu/mainback.png" 0 0; pic "$menu/scr_change.png" 370 275
pic "$menu/chooseline.png" 430 $((352 + 15 * 2))
names=(Alexandra Ben Chloe_Racer Dmitri Eve Fay Gustav Hanna Ivo Jo12345678ab)
for i in "${!names[@]}"; do
  colour='rgb(250,250,250)'; [[ $i == 0 ]] && colour='rgb(255,86,86)'
  text "$regular" 10 "$colour" 575 $((351 + 15 * i)) "${names[i]}" center
done
button b_up 34 34 730 375; button b_down 34 34 730 455 1
button b_back2 74 30 420 505; button b_add 74 30 500 505 2; button b_delete 74 30 580 505; button b_select 74 30 660 505
render choose_player

# delete player
pic "$menu/mainback.png" 0 0; pic "$menu/scr_delete.png" 370 275
text "$gui" 20 'rgb(255,252,252)' 580 352 "Chloe_Racer" center
button b_yes 100 34 480 470; button b_no 100 34 600 470
render delete_player

# ---- the race: ground, a bend of road, cars, a gate, start line, dashboard
race_world() {
  local tile="$race/grass.png"
  for x in -200 56 312 568 824; do for y in -100 156 412; do pic "$tile" $x $y; done; done
  # a clockwise bend: straight coming from the left, the corner ┐ (frame 2)
  pic "$race/roadstr.png" -140 193; pic "$race/roadstr.png" 116 193
  pic "$(frame "$race/roadroters.png" 512 512 2)" 372 193
  pic "$race/roadstrvert.png" 628 705
  pic "$(frame "$race/romhor.png" 128 32 1)" 120 470
  pic "$(frame "$race/bigblocks.png" 48 48 2)" 300 120
  rotated "$(frame "$race/rock1.png" 56 48 0)" 30 0.5 0.5 160 480
  rotated "$(frame "$race/ark.png" 64 64 0)" 0 0.5 0.5 700 120
  pic "$(frame "$race/horwalls.png" 512 24 1)" -100 160
  rotated "$race/startline.png" 90 0.5 0.5 140 297
  pic "$race/checkline.png" 650 220
  pic "$(frame "$race/car1.png" 36 60 2)" 520 250
  rotated "$(frame "$race/car4.png" 36 62 3)" 60 0.5 0.5 250 280
  rotated "$(frame "$race/car2.png" 34 62 1)" -90 0.5 0.5 379 290
}
dashboard() {
  pic "$(frame "$race/speeder.png" 800 134 0)" 0 466
  rotated "$race/blank.png" 480 0.5 1.0 0 480
  rotated "$race/radararrow.png" 60 0.5 0.5 159 554
  pic "$race/upspeeder.png" 0 472
  text "$bold" 8 black 700 517 "Lap:            "; text "$bold" 8 black 775 517 "2/5"
  text "$bold" 8 black 695 535 "Position:   "; text "$bold" 8 black 775 535 "3/5"
  text "$bold" 8 black 692 553 "Time:      1:02:03"
  text "$bold" 8 black 690 571 "Best Lap: 0:41:15"
}
race_world; dashboard
rotated "$race/begarrows.png" 30 0.5 0.5 316 241
pic "$race/svetophor.png" 300 50; pic "$race/redlight.png" 280 28; pic "$race/yellowlight.png" 345 28
render race_start
race_world; dashboard
for a in 0 1 2; do pic "$race/dim.png" 0 0; done
render race

race_world; dashboard; pic "$race/scr_raceover.png" 187 153
text "$bold" 11 'rgb(250,250,250)' 487 239 "1" center; text "$bold" 11 'rgb(250,250,250)' 487 272 "1:02:03" center
text "$bold" 11 'rgb(250,250,250)' 487 304 "100" center; text "$bold" 11 'rgb(250,250,250)' 487 334 "300" center
pic "$race/newrecord.png" 337 275
pic "$(frame "$race/bro_next.png" 92 32 1)" 354 372
pic "$race/scr_av.png" 196 446; text "$bold" 11 'rgb(250,250,250)' 400 451 "New tracks are available!" center
render race_over
race_world; dashboard; pic "$race/scr_send.png" 187 153
pic "$(frame "$race/b_yes1.png" 84 32 1)" 307 347; pic "$(frame "$race/b_no1.png" 84 32 0)" 418 347
render send_score
race_world; dashboard; pic "$race/scr_exitgame.png" 187 153
pic "$(frame "$race/b_yes1.png" 84 32 0)" 307 340; pic "$(frame "$race/b_no1.png" 84 32 1)" 418 340
render leave_race
race_world; dashboard; pic "$race/scr_pause.png" 187 153
render pause

# every frame of the race sprites, enlarged, on asphalt
args=()
for p in "car1 36 60" "car2 34 62" "car3 34 56" "car4 36 62" "car5 40 64"; do set -- $p; args+=("$race/$1.png"); done
convert -background '#3b3e46' "${args[@]}" -gravity center -splice 8x0 +append -scale 300% "$out/cars.png"; echo "$out/cars.png"
