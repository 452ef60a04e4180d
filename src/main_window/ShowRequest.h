#pragma once

// How the main window is first shown, as the program was asked to start.
enum class ShowRequest { Normal, Maximized, Minimized };
