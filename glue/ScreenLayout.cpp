#include "glue/ScreenLayout.h"

#include "glue/Gen.h"

void ScreenLayout::OnCreate() {
    // The builder has just laid the screen out for the layout in force.
    seen_ = Gen::LayoutSerial;
}

void ScreenLayout::OnFrame() {
    Refresh();
}

bool ScreenLayout::Refresh() {
    if (!Gen::LayoutChanged(seen_) || !LayOut) return false;
    LayOut();
    return true;
}
