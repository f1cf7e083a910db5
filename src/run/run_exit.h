#pragma once

namespace zandrel {

/// zandrel-run's exit codes; a suite exits with the highest code of its cases.
enum class RunExit : int {
    kPassed = 0,   ///< every expectation holds
    kFailed = 1,   ///< an expectation failed, or the program ended with a code other than 0
    kError = 2,    ///< an error of the run or its input (file, expression, symbol, line)
    kTimeout = 3,  ///< the cycle or time limit ran out
    kNoAnswer = 4, ///< the board did not answer
};

} // namespace zandrel
