// The record of which program hooks are filled.
#include "platform/ProgramHooks.h"

#include <map>

#include "platform/MainLoop.h"

namespace iw {

namespace {
// Never destroyed: setters run while objects are torn down at exit.
std::map<std::string, bool, std::less<>>& Noted() {
  AssertMainThread();
  static auto* Table = new std::map<std::string, bool, std::less<>>;
  return *Table;
}
}  // namespace

void NoteHookInstalled(std::string_view SetterName, bool Installed) {
  auto& Table = Noted();
  if (auto It = Table.find(SetterName); It != Table.end())
    It->second = Installed;
  else
    Table.emplace(SetterName, Installed);
}

bool IsHookInstalled(std::string_view SetterName) {
  const auto& Table = Noted();
  const auto It = Table.find(SetterName);
  return It != Table.end() && It->second;
}

std::vector<std::string> NotedHooks() {
  std::vector<std::string> Names;
  for (const auto& [Name, Installed] : Noted()) Names.push_back(Name);
  return Names;
}

}  // namespace iw
