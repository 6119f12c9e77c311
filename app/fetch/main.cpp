// velmora-quillon-fetch: makes one update transfer for the program in a process of its own.
#include "app/fetch_helper.h"

int main(int argc, char** argv) { return app::RunFetchHelper(argc, argv); }
