#ifndef RECECHO_OUTCOME_H
#define RECECHO_OUTCOME_H

#include <string>

// Why the echo loop stopped.
enum class stop {
  flag,          // II was set
  end,           // only white space was left
  malformed,     // a record could not be read; what says why and where
  input_error,   // reading standard input failed
  output_error,  // writing standard output failed
};

struct outcome {
  stop why;
  std::string what;
};

#endif
