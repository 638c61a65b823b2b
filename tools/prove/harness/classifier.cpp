// The classifier's verdict alone, as a function of the eight coordinates,
// compiled together with the unchanged classifier and the conversion of its
// 128-bit integers to extended (the only integer code it reaches).
#include "app/classify_segments.cpp"
#include "extended/int128_to_extended.cpp"

extern "C" std::int32_t ProveRelation(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
                                      std::int32_t cx, std::int32_t cy, std::int32_t dx, std::int32_t dy) {
    return app::ClassifySegments({ax, ay}, {bx, by}, {cx, cy}, {dx, dy}).relation;
}
