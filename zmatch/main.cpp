/*
 * Hands the command line and standard streams to zmatch::run, returning its status.
 */
#include <iostream>

#include "zmatch/zmatch.h"

int main(int argc, char** argv) {
  return zmatch::run(argc, argv, std::cout, std::cerr);
}
