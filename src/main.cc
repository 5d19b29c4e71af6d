#include "platform/window/run.h"

int main() { return hv::run(); }
