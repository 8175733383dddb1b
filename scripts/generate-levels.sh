#!/usr/bin/env bash
# Writes Levels 31-99 into content/scenes from the band recipes in content/recipes: one line per
# level below names its recipe, its par and its seed. The same lines write the same files on
# every machine; `sushi-levels validate` then proves them. Usage:
#   bash scripts/generate-levels.sh [FIRST [LAST]]     (default 31 99)
# LEVEL_TOOL names the level tool (default build/app/leveltool/sushi-levels).
set -euo pipefail
cd "$(dirname "$0")/.."
tool="${LEVEL_TOOL:-build/app/leveltool/sushi-levels}"
first="${1:-31}"
last="${2:-99}"

# level recipe par seed   (the first level of a band teaches: its Notes are the band's lesson)
levels="
31 1-soups 15 31
32 1-soups 16 32
33 1-soups 17 33
34 1-soups 18 34
35 1-soups 16 35
36 1-soups 18 36
37 1-soups 19 37
38 1-soups 20 38
39 1-soups 18 39
40 1-soups 16 40
41 2-chains 17 41
42 2-chains 18 42
43 2-chains 19 43
44 2-chains 20 44
45 2-chains 18 45
46 2-chains 20 46
47 2-chains 21 47
48 2-chains 22 48
49 2-chains 20 49
50 2-chains 18 50
51 3-nigiri 19 51
52 3-nigiri 20 52
53 3-nigiri 21 53
54 3-nigiri 22 54
55 3-nigiri 20 55
56 3-nigiri 22 56
57 3-nigiri 23 57
58 3-nigiri 24 58
59 3-nigiri 22 59
60 3-nigiri 20 60
61 4-platter 21 61
62 4-platter 22 62
63 4-platter 23 63
64 4-platter 24 64
65 4-platter 22 65
66 4-platter 24 66
67 4-platter 25 67
68 4-platter 26 68
69 4-platter 24 69
70 4-platter 22 70
71 5-crowd 23 71
72 5-crowd 24 72
73 5-crowd 25 73
74 5-crowd 26 74
75 5-crowd 24 75
76 5-crowd 26 76
77 5-crowd 27 77
78 5-crowd 28 78
79 5-crowd 26 79
80 5-crowd 24 80
81 6-long-chains 25 81
82 6-long-chains 26 82
83 6-long-chains 27 83
84 6-long-chains 28 84
85 6-long-chains 26 85
86 6-long-chains 28 86
87 6-long-chains 29 87
88 6-long-chains 30 88
89 6-long-chains 28 89
90 6-long-chains 26 90
91 7-grand 27 91
92 7-grand 28 92
93 7-grand 29 93
94 7-grand 30 94
95 7-grand 28 95
96 7-grand 30 96
97 7-grand 31 97
98 7-grand 32 98
99 7-grand 33 99
"

previous=""
while read -r level recipe par seed; do
  [ -n "$level" ] || continue
  band_start=0
  [ "$recipe" != "$previous" ] && band_start=1
  previous="$recipe"
  if [ "$level" -lt "$first" ] || [ "$level" -gt "$last" ]; then continue; fi
  lesson=()
  [ "$band_start" = 1 ] || lesson=(--lesson "")
  "$tool" generate --recipe "content/recipes/$recipe.json" --par "$par" --seed "$seed" --count 1 \
    --first "$level" --out content/scenes "${lesson[@]}" | sed -n 2p
done <<< "$levels"
