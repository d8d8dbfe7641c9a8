#include "game/board_value.hpp"

#include <vector>

namespace {

constexpr int32_t NeighbourSteps(int32_t stride, int32_t k) {
  const int32_t steps[8] = {-stride - 1, -stride, -stride + 1, -1, 1, stride - 1, stride, stride + 1};
  return steps[k];
}

}  // namespace

int32_t BoardValue(const Game& game) {
  const MineMap& map = game.mineMap;
  if (map.bytes == nullptr || game.state.minesPlaced == 0) return 0;
  const int32_t stride = map.mapStride;
  const int32_t size = map.mapRows * stride;
  const uint8_t* bytes = map.bytes;
  // Every inside byte is a mine, a count or 0; the border ring stops each
  // walk, so no position leaves the map.
  std::vector<uint8_t> reached(static_cast<size_t>(size), 0);
  std::vector<int32_t> queue;
  int32_t value = 0;
  for (int32_t p = 0; p < size; ++p) {
    if (bytes[p] != 0 || reached[static_cast<size_t>(p)] != 0) continue;
    // A new opening: one click opens it and the numbers around it.
    ++value;
    queue.assign(1, p);
    reached[static_cast<size_t>(p)] = 1;
    for (size_t next = 0; next < queue.size(); ++next) {
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t q = queue[next] + NeighbourSteps(stride, k);
        if (bytes[q] == BorderByte || bytes[q] == MineByte || reached[static_cast<size_t>(q)] != 0) continue;
        reached[static_cast<size_t>(q)] = 1;
        if (bytes[q] == 0) queue.push_back(q);
      }
    }
  }
  for (int32_t p = 0; p < size; ++p) {
    const uint8_t b = bytes[p];
    if (b != 0 && b != MineByte && b != BorderByte && reached[static_cast<size_t>(p)] == 0) ++value;
  }
  return value;
}

GameMeasure MeasureGame(const Game& game) {
  GameMeasure measure;
  if (game.state.phase == Over && game.state.minesPlaced != 0) {
    measure.hundredths = (game.play.endTick - game.state.startTick) / 10;
  }
  measure.boardValue = BoardValue(game);
  measure.clicks = game.play.clicks;
  return measure;
}
