// The one way a host starts the editor.
#pragma once
#include <string>
#include <vector>

namespace hosts {

// Runs the editor with these arguments after the program's name (the first names the title
// file); its exit status.
int runEditorWith(const std::vector<std::string>& arguments);

}  // namespace hosts
