// A program that calls nothing: linked with one layer's library whole and
// the layers beneath it, it links only when no code of that layer calls up.
int main() { return 0; }
