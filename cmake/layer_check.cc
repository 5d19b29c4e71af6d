// The program of a layer check: it runs nothing. Linking it with every object
// of one layer and only the layers below is the check.
int main() { return 0; }
