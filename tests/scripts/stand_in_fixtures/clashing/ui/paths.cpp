// The real function, defined out of its namespace by its qualified name.
#include <string>

void pl3::ShowPath(const std::string& path)
{
  Print(path);
}
