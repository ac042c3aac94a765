// board_bench.cpp - the board's hot paths on the largest board (22 x 8): the path test, the full
// hint search, one whole move, and the reshuffle of a board without a pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "board/AnimalTypes.h"
#include "board/GameBoard.h"
#include "board/ReshuffleSeed.h"
#include "engine/base/Random.h"

namespace {

constexpr int kTypeCount = kAnimalTypeCount;
constexpr int kWidth = 22;
constexpr int kHeight = 8;

enum BoardKind { kFull = 0, kMidGame = 1, kObstacleRing = 2, kNoPair = 3 };

struct Snapshot {
  int level = 0;
  std::vector<int> types;  // 0 for every empty cell
};

Snapshot snapshotOf(const GameBoard& board) {
  Snapshot snapshot{board.getLevel(), {}};
  for (int index = 0; index < kWidth * kHeight; ++index) {
    const ZunkelObject* cell = board.getAtPosGameboard(index);
    snapshot.types.push_back(cell->alive ? cell->type : 0);
  }
  return snapshot;
}

std::unique_ptr<GameBoard> restore(const Snapshot& snapshot) {
  return GameBoard::createFromTypes(kTypeCount, kWidth, kHeight, snapshot.level, false, snapshot.types);
}

// A metal ring closing off the border, and an inside where no two tiles of one type touch: no pair.
Snapshot noPairBoard() {
  GameBoard ring(kTypeCount, kWidth, kHeight, 25, false);
  Snapshot snapshot = snapshotOf(ring);
  std::vector<int> inside;
  for (int index = 0; index < kWidth * kHeight; ++index) {
    const int t = snapshot.types[index];
    if (t >= 1 && t <= kTypeCount) inside.push_back(index);
  }
  std::vector<int> types;
  for (int index : inside) types.push_back(snapshot.types[index]);
  std::mt19937 rng(4);
  for (;;) {
    std::shuffle(types.begin(), types.end(), rng);
    for (size_t i = 0; i < inside.size(); ++i) snapshot.types[inside[i]] = types[i];
    auto board = restore(snapshot);
    board->searchHint();
    if (board->getSuggestZunkel().empty()) return snapshot;
  }
}

const Snapshot& boardOf(BoardKind kind) {
  static const std::vector<Snapshot> boards = [] {
    std::vector<Snapshot> all;
    engine::seedRandom(2024);
    setReshuffleSeedSource([n = 1u]() mutable { return n++; });
    GameBoard full(kTypeCount, kWidth, kHeight, 1, false);
    all.push_back(snapshotOf(full));

    GameBoard mid(kTypeCount, kWidth, kHeight, 1, false);
    mid.onValueGameBoardChange();
    for (int move = 0; move < 30; ++move) {
      const std::vector<int> hint = mid.getSuggestZunkel();
      mid.setClick(hint[0], true);
      mid.setClick(hint[1], true);
    }
    all.push_back(snapshotOf(mid));

    GameBoard ring(kTypeCount, kWidth, kHeight, 20, false);
    all.push_back(snapshotOf(ring));
    all.push_back(noPairBoard());
    return all;
  }();
  return boards[kind];
}

// Every ordered pair within each animal group, as the hint search tests them.
std::vector<std::pair<int, int>> candidatePairs(const GameBoard& board) {
  std::vector<std::pair<int, int>> pairs;
  const auto& groups = board.getGroupCells();
  const auto& types = board.getGroupTypes();
  for (size_t g = 0; g < groups.size(); ++g) {
    if (board.isObstacleType(types[g])) continue;
    for (int a : groups[g]) {
      for (int b : groups[g]) {
        if (a != b) pairs.emplace_back(a, b);
      }
    }
  }
  return pairs;
}

void BM_PathTest(benchmark::State& state) {
  auto board = restore(boardOf(static_cast<BoardKind>(state.range(0))));
  const auto pairs = candidatePairs(*board);
  size_t next = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[next];
    benchmark::DoNotOptimize(board->checkCanConnectWithVector(a, b, false));
    next = next + 1 == pairs.size() ? 0 : next + 1;
  }
}

void BM_HintSearch(benchmark::State& state) {
  auto board = restore(boardOf(static_cast<BoardKind>(state.range(0))));
  for (auto _ : state) {
    board->searchHint();
    benchmark::DoNotOptimize(board->getTilesLeft());
  }
}

constexpr int kBatch = 64;

// Time per move over a batch of restored boards; the restoring is outside the timing.
benchmark::Counter perMove(benchmark::State& state) {
  return benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Removal, slide and the next search, as one pair of touches does (no scene registered).
void BM_Move(benchmark::State& state) {
  const Snapshot& snapshot = boardOf(static_cast<BoardKind>(state.range(0)));
  std::vector<std::unique_ptr<GameBoard>> boards(kBatch);
  std::vector<std::vector<int>> hints(kBatch);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kBatch; ++i) {
      boards[i] = restore(snapshot);
      boards[i]->searchHint();
      hints[i] = boards[i]->getSuggestZunkel();
    }
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      boards[i]->setClick(hints[i][0], true);
      boards[i]->setClick(hints[i][1], true);
      benchmark::DoNotOptimize(boards[i]->getTilesLeft());
    }
  }
  state.counters["per_move"] = perMove(state);
}

// A board left without a pair: the search, the reshuffles and the search that finds one.
void BM_ReshuffleUntilPair(benchmark::State& state) {
  const Snapshot& snapshot = boardOf(kNoPair);
  std::vector<std::unique_ptr<GameBoard>> boards(kBatch);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kBatch; ++i) boards[i] = restore(snapshot);
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      boards[i]->onValueGameBoardChange();
      benchmark::DoNotOptimize(boards[i]->getTilesLeft());
    }
  }
  state.counters["per_move"] = perMove(state);
}

void boardKinds(benchmark::internal::Benchmark* b) {
  b->ArgName("board");
  for (int kind : {kFull, kMidGame, kObstacleRing, kNoPair}) b->Arg(kind);
}

}  // namespace

BENCHMARK(BM_PathTest)->Apply(boardKinds);
BENCHMARK(BM_HintSearch)->Apply(boardKinds);
BENCHMARK(BM_Move)->Arg(kFull)->Arg(kMidGame)->Arg(kObstacleRing)->ArgName("board");
BENCHMARK(BM_ReshuffleUntilPair);
