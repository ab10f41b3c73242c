#pragma once

namespace Vellum::Music::Data {

enum class TileType { Short = 0, Long = 1 };

}  // namespace Vellum::Music::Data
