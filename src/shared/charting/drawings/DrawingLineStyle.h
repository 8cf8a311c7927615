/*
 * Line styles with fixed numbers; DrawingEnums falls back to Solid.
 */
#pragma once

namespace ondel::charting {

enum class DrawingLineStyle { Solid = 0, Dashed = 1, Dotted = 2 };

}  // namespace ondel::charting
