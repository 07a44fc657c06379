/*
 * Declares a static Init, so callers need no Control instance.
 */
#pragma once

class Control {
  public:
    static void Init();
};
