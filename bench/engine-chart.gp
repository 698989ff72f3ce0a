# Engine time against n, from the engine-time.dat that summarize.py writes:
#   gnuplot -e "data='engine-time.dat'; out='engine-time.png'" engine-chart.gp
set terminal pngcairo size 1000,640 font "DejaVu Sans,11"
set output out
set title "Both tails per call (median CPU time)"
set logscale xy
set format x "10^{%L}"
set xlabel "n (trials)"
set ylabel "time per call"
set xrange [0.7:5e9]
set yrange [20:1e19]
set ytics ("10 ns" 10, "1 µs" 1e3, "1 ms" 1e6, "1 s" 1e9, "1 hour" 3.6e12, \
           "1 year" 3.156e16, "100 years" 3.156e18)
set grid xtics ytics lc rgb "#dddddd"
set key top left box opaque width 1
set arrow from 1029.5, graph 0 to 1029.5, graph 1 nohead dt 2 lc rgb "#888888"
set label "direct sums | incomplete beta" at 1029.5, graph 0.03 left offset 0.5,0 \
    tc rgb "#666666" front
plot data index 4 with points pt 7 ps 0.6 lc rgb "#9ecae1" notitle, \
     data index 5 with points pt 7 ps 0.6 lc rgb "#fdae6b" notitle, \
     data index 6 with points pt 7 ps 0.6 lc rgb "#a1d99b" notitle, \
     data index 7 with points pt 7 ps 0.6 lc rgb "#bbbbbb" notitle, \
     data index 8 with lines dt 2 lw 2 lc rgb "#555555" \
         title "direct sums carried on as n^2", \
     data index 3 with linespoints lw 2 pt 5 lc rgb "#555555" \
         title "direct sums alone", \
     data index 1 with linespoints lw 2 pt 9 lc rgb "#e6550d" \
         title "bare Boost incomplete beta pair (the floor)", \
     data index 2 with linespoints lw 2 pt 11 lc rgb "#31a354" \
         title "R's pbinom pair (r-mathlib, the fastest peer)", \
     data index 0 with linespoints lw 2 pt 7 lc rgb "#3182bd" title "this engine", \
     1/0 with points pt 7 ps 0.6 lc rgb "#aaaaaa" \
         title "lines: p = 0.5, x at the mean; dots: the other cases"
