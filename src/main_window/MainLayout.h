#pragma once

// Where the size handler puts the button row and the group box for a client area of
// cw x ch and a list font of s points: the row is 3 * s high at the bottom, the three
// buttons share the width less 4, and the group box fills the space above less 1.
struct MainLayout {
    int buttonTop;
    int buttonWidth;
    int buttonHeight;
    int left1, left2, left3;
    int groupBoxHeight;
};

constexpr MainLayout ComputeMainLayout(int cw, int ch, int s, int left1 = 2) {
    const int top = ch - 3 * s;
    const int width = (cw - 4) / 3; // C++ division truncates toward zero
    return MainLayout{top, width, 3 * s, left1, left1 + width, left1 + 2 * width, ch - 3 * s - 1};
}
