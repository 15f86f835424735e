// The program of a layer's link-closure check: the build links it with every object of one layer whole
// and the layers below it as usual, so a reference from that layer to anything defined above it is an
// undefined symbol and fails the build, naming the symbol and the object that refers to it.
int main() { return 0; }
