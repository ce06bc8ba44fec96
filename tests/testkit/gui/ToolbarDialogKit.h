// Driving the toolbar customisation dialog as a user does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/gui/ToolbarEditForm.h"
#include "gui/EditorGuiKit.h"

namespace iwtest {

// Clicks Name in the list of current buttons, then Remove, then OK.
inline void RemoveToolbarButton(iw::TToolbarEditForm& F, const std::string& Name) {
  auto Listed = [&] {
    const auto& Current = F.Lists().Current();
    return std::find_if(Current.begin(), Current.end(), [&](const iw::TToolbarEditEntry& E) { return E.Name == Name; });
  };
  const auto It = Listed();
  ASSERT_NE(It, F.Lists().Current().end()) << Name;
  Gdk::Rectangle Cell;
  Gtk::TreePath Row;
  Row.push_back(static_cast<int>(It - F.Lists().Current().begin()));
  F.SelectedList.get_cell_area(Row, *F.SelectedList.get_column(0), Cell);
  EXPECT_TRUE(ClickIn(F.SelectedList, Cell));
  EXPECT_TRUE(PumpUntil([&] { return F.RemoveBtn.get_sensitive(); }));
  EXPECT_TRUE(ClickWidget(F.RemoveBtn));
  PumpUntil([&] { return Listed() == F.Lists().Current().end(); });
  EXPECT_TRUE(ClickWidget(F.OKButton));
}

}  // namespace iwtest
