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
  Gtk::TreePath Row;
  Row.push_back(static_cast<int>(It - F.Lists().Current().begin()));
  // On a loaded machine the window manager may still be placing the dialog when the first click
  // goes out, and the click misses the row: as a user would, the test clicks again.
  PumpUntil([&] { return F.SelectedList.get_mapped() && F.SelectedList.get_realized(); });
  for (int Try = 0; Try < 3 && !F.RemoveBtn.get_sensitive(); ++Try) {
    Gdk::Rectangle Cell;
    F.SelectedList.get_cell_area(Row, *F.SelectedList.get_column(0), Cell);
    EXPECT_TRUE(ClickIn(F.SelectedList, Cell));
    PumpUntil([&] { return F.RemoveBtn.get_sensitive(); }, 10000);
  }
  EXPECT_TRUE(F.RemoveBtn.get_sensitive());
  EXPECT_TRUE(ClickWidget(F.RemoveBtn));
  PumpUntil([&] { return Listed() == F.Lists().Current().end(); });
  EXPECT_TRUE(ClickWidget(F.OKButton));
}

}  // namespace iwtest
