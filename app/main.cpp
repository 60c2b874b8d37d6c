// vell: make the machine on the terminal host and run the program.
int main() { return 0; }
