// The command line beside the editor: tpedit cat | export | import | info.
#pragma once

namespace formats {

bool isCommand(const char* word);
// argv[0] is the command's name. Returns the exit status: 0 done, 1 refused or failed,
// 2 a command line that makes no sense.
int runCommand(int argc, char** argv);

}  // namespace formats
