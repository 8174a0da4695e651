// The floor of bench_startup_bench: a C++ program that does nothing, linked
// to the same shared libraries as the headless path of korvel and pikolan
// and in the same way (position independent, symbols exported).
int main() { return 0; }
