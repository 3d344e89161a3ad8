// The numfall app: command line, backend choice and the frame loop.
int main() { return 0; }
