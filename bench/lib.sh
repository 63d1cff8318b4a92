# shellcheck shell=bash
# What the benchmarks share: the optimised build, the inputs made from a
# fixed seed, and callgrind's count of instructions. Sourced from the
# repository root by bench/run.sh and bench/instructions.sh.

# shellcheck disable=SC2034  # used by the scripts that source this file
MiB=$((1024 * 1024))

# Builds the tool as the benchmarks measure it and prints its path.
# Optimised and statically linked: loading the shared C++ runtime is most of
# what a run on a small picture costs.
build_bench() {
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZUVA_STATIC=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-bench -j2 >/dev/null
  echo "$PWD/build-bench/zuvaridaviredoz"
}

# Writes the inputs in the current folder: block.txt, artblock.txt,
# colourblock.txt, shapesblock.txt (the bundled example picture: shapes drawn
# in runs of the same character) and its links, linksshapes.txt, and the
# links files links.txt, linksart.txt and links1m.txt. $1: the repository.
make_inputs() {
  cp "$1/examples/picture.txt" shapesblock.txt
  cp "$1/examples/links.txt" linksshapes.txt

  # 8192 rows of 79 characters: half "~" (ignored), the rest from "#+*X=%@".
  # A Park-Miller generator stays exact in awk's doubles, so every awk gives the
  # same bytes.
  awk 'BEGIN {
    x = 20261211; chars = "#+*X=%@"
    for (row = 0; row < 8192; ++row) {
      line = ""
      for (col = 0; col < 79; ++col) {
        x = (x * 16807) % 2147483647
        r = x % 14
        line = line (r < 7 ? "~" : substr(chars, r - 6, 1))
      }
      print line
    }
  }' >block.txt

  # Block art in UTF-8: 8192 rows of 79 characters, half "░" (ignored), the
  # rest from "█▓▒─│┼" and a blank, all but the blank 3 bytes each.
  awk 'BEGIN {
    x = 20261212
    split("\342\226\210 \342\226\223 \342\226\222 \342\224\200 \342\224\202 \342\224\274", art, " ")
    art[7] = " "
    for (row = 0; row < 8192; ++row) {
      line = ""
      for (col = 0; col < 79; ++col) {
        x = (x * 16807) % 2147483647
        r = x % 14
        line = line (r < 7 ? "\342\226\221" : art[r - 6])
      }
      print line
    }
  }' >artblock.txt

  # Colour art as chafa writes it: 8192 rows of 79 cells, each a 256-colour
  # SGR sequence (foreground, or foreground and background) before a block
  # character, and a reset at the end of each row.
  awk 'BEGIN {
    x = 20261213
    split("\342\226\200 \342\226\204 \342\226\214 \342\226\220 \342\226\227 \342\226\226 \342\226\210", art, " ")
    for (row = 0; row < 8192; ++row) {
      line = ""
      for (col = 0; col < 79; ++col) {
        x = (x * 16807) % 2147483647
        fg = x % 256; bg = int(x / 256) % 256
        sgr = (x % 3 == 0) ? sprintf("\033[38;5;%dm", fg) : sprintf("\033[38;5;%d;48;5;%dm", fg, bg)
        line = line sgr art[int(x / 65536) % 7 + 1]
      }
      print line "\033[0m"
    }
  }' >colourblock.txt

  make_links 100 >links.txt
  # The same addresses, ignoring the block art's background "░".
  { printf '#ignore\n\342\226\221\n'; tail -n +3 links.txt; } >linksart.txt
  make_links 1000000 >links1m.txt
}

# Writes the first $2 bytes of ${3:-block.txt}, repeated over and over, to $1.
repeat_block() {
  cp "${3:-block.txt}" grow.txt
  while (($(stat -c %s grow.txt) < $2)); do
    cat grow.txt grow.txt >grow2.txt
    mv grow2.txt grow.txt
  done
  head -c "$2" grow.txt >"$1"
  rm grow.txt
}

# Writes whole rows of ${3:-artblock.txt}, repeated, to $1: a little under $2
# bytes, so that no character is cut at the end.
repeat_art() {
  repeat_block "$1" "$2" "${3:-artblock.txt}"
  head -n -1 "$1" >"$1.rows" && mv "$1.rows" "$1"
}

# Addresses of about 45 bytes each; $1 of them.
make_links() {
  awk -v n="$1" 'BEGIN {
    print "#ignore"; print "~"; print "#links"
    for (i = 0; i < n; ++i) printf "https://pictures.example.org/p/%07d/img.jpg\n", i
  }'
}

# The instructions a command (its words as arguments) runs, counted by
# callgrind: the same count on a busy machine as on an idle one.
count_instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null |
    awk '/Collected/ { print $NF }'
}
