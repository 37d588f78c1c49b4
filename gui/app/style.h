// The program's look: the themed style and the navigation button style.
#pragma once

class QPushButton;

namespace orvel {

// Switches the application to the Fusion style; where it is missing the current
// style stays.
void use_themed_style();

// "Nav.TButton": Segoe UI 12 bold (a fixed font), 20 by 10 pixels around the
// text, black on "#e1c7a8", "#d0b598" while the pointer is over it, no border.
void apply_nav_button_style(QPushButton* button);

}  // namespace orvel
