/*
 * Hands control to hv::run, whose return value becomes the process exit status.
 */
#include "shell/run.h"

int main() { return hv::run(); }
