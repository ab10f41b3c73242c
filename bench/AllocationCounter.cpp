int riffline_bench_placeholder = 0;
