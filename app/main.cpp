// The process entry point.
#include "app/main_flow.h"

int main() { app::RunMainFlow(); }
