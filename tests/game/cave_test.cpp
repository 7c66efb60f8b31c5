/*
 * Checks how the cave's rock is built, one column at a time, by comparing the game state and the
 * pixels read back from the screen with worked-out values. Each test puts a phase, a profile
 * position and a half step into the shared state g, fixes the coming random bits where the exact
 * rows matter, and then calls add_cave_column or fill_cave. The order counts: the fixture's SetUp
 * puts phase 1 back, so a test that calls it again must choose its phase, position and random bits
 * afterwards.
 */
#include "cave/cave.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "support/test_host.h"

namespace {

using game::g;

// Rows stand in phase order without holes, because set_phase looks a phase up by its number minus
// one.
struct PhaseCave {
    int phase, gap;
};
// cave_gap per phase; cave_shift is 50 - gap / 2.
const PhaseCave kPhases[] = {{1, 76}, {2, 72}, {3, 68}, {4, 64},  {5, 60}, {6, 73},
                             {7, 70}, {8, 67}, {9, 64}, {10, 61}, {11, 58}};

// Gives each test a machine in graphics mode and a known place in the profile. Tests that loop
// over cases call SetUp themselves, so that neither pixels nor state of one case reach the next.
class Cave : public ::testing::Test {
  protected:
    test::TestHost host;

    void SetUp() override {
        test::fresh_machine(host);
        int16_t driver = pc::CGA, mode = pc::CGAC1;
        pc::initgraph(&driver, &mode, "");
        pc::setgraphmode(2);
        // Solid fill in colour 1, the value the tests read back as rock. It comes after
        // setgraphmode, which in BGI puts the fill settings back to their defaults.
        pc::setfillstyle(1, 1);
        set_phase(1);
        g.profile_pos = 90;
        g.half_step = 1;
    }
    static void set_phase(int phase) {
        g.phase = static_cast<int16_t>(phase);
        g.cave_gap = static_cast<int16_t>(kPhases[phase - 1].gap);
        // The halving drops the remainder: phase 6 with its gap of 73 gets 50 - 36 = 14, phase 1
        // with 76 gets 50 - 38 = 12.
        g.cave_shift = static_cast<int16_t>(50 - g.cave_gap / 2);
    }
    // Sets the random source so that its next draws, taken % 2, are these bits in order.
    static void next_random_bits(std::initializer_list<int> bits) {
        // Tries seeds upward from 1 until one gives the wanted bits. There is no upper limit, so
        // the bits must be a run the generator can produce; short lists are found soonest.
        for (uint32_t seed = 1;; ++seed) {
            pc::machine().rand_state = seed;
            bool match = true;
            for (int b : bits) match = match && pc::rand() % 2 == b;
            if (match) {
                // The trial draws moved the state on, so the seed is put back for the code under
                // test to draw the same bits again.
                pc::machine().rand_state = seed;
                return;
            }
        }
    }
    static int px(int x, int y) { return pc::read_pixel(x, y); }
    // Rows 20..172 of column x as runs: the number of changes between rock and open space.
    static int changes_down(int x) {
        // A floor alone gives 1 change, a ceiling and a floor 2, and an island between them adds 2
        // more. A stray hole or speck also shows up as extra changes.
        int n = 0;
        for (int y = 21; y <= 172; ++y) n += px(x, y) != px(x, y - 1);
        return n;
    }
};

TEST_F(Cave, ProfileEntriesAndBounds) {
    EXPECT_EQ(game::kProfileLength, 119);
    EXPECT_EQ(g.profile_length, 119);
    const int some[][2] = {{0, 14}, {4, 20}, {9, 12}, {27, 36}, {70, 46}, {94, 10}, {118, 16}};
    for (const auto& e : some) EXPECT_EQ(game::profile[e[0]], e[1]) << "entry " << e[0];
    // These limits keep the rock's edges on the playfield. In phase 1 the ceiling's bottom is at
    // least 10 + 12 + 20 = 42, and the floor's top at most 46 + 12 + 20 + 76 = 154, or 156 with
    // both random bits set, still above row 172.
    for (int i = 0; i < game::kProfileLength; ++i) {
        EXPECT_GE(game::profile[i], 10) << i;
        EXPECT_LE(game::profile[i], 46) << i;
    }
}

TEST_F(Cave, MidpointAfterTheLastEntryThenTheWrapCountsASection) {
    g.profile_pos = 118;
    g.half_step = 1;
    g.section = 2;
    next_random_bits({0, 0});
    game::add_cave_column();
    EXPECT_EQ(g.profile_pos, 118);
    EXPECT_EQ(g.half_step, -1);
    // The last entry is paired with the first: (16 + 14) / 2 = 15.
    EXPECT_EQ(g.ceiling_bottom, 15 + g.cave_shift + 20);
    EXPECT_EQ(g.section, 2);

    // The first column used up its draws, so the bits are fixed anew. This step moves from entry
    // 118 to entry 0, and only here does the section go from 2 to 3.
    next_random_bits({0, 0});
    game::add_cave_column();
    EXPECT_EQ(g.profile_pos, 0);
    EXPECT_EQ(g.half_step, 1);
    EXPECT_EQ(g.ceiling_bottom, 14 + g.cave_shift + 20);
    EXPECT_EQ(g.floor_top, g.ceiling_bottom + g.cave_gap);
    EXPECT_EQ(g.section, 3);
}

struct Bits {
    int r1, r2;
};

// r1 lowers the ceiling's bottom row, r2, drawn after it, the floor's top row.
TEST_F(Cave, RandomBitsJitterCeilingThenFloor) {
    const Bits cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& b : cases) {
        g.profile_pos = 60;
        g.half_step = -1;  // table column of entry 61, height 34
        next_random_bits({b.r1, b.r2});
        game::add_cave_column();
        EXPECT_EQ(g.ceiling_bottom, 34 + g.cave_shift + 20 + b.r1) << b.r1 << b.r2;
        // The floor is measured from the ceiling after its jitter, so r1 moves both edges and r2
        // only the floor. In phase 1 the rows are 66 and 142 without jitter, 67 and 143 with r1,
        // 66 and 143 with r2.
        EXPECT_EQ(g.floor_top, g.ceiling_bottom + g.cave_gap + b.r2) << b.r1 << b.r2;
    }
}

// The opening is the rows strictly between ceiling_bottom and floor_top.
TEST_F(Cave, OpeningIsGapMinusOneRowsWithoutJitter) {
    for (const auto& p : kPhases) {
        if (p.phase < 3) continue;  // no ceiling drawn to bound it
        for (int r2 : {0, 1}) {
            SetUp();
            set_phase(p.phase);
            g.profile_pos = 20;  // no island here
            g.half_step = 1;
            next_random_bits({0, r2});
            game::add_cave_column();
            // Counting blank rows gives the height of the opening: in phase 3 a gap of 68 leaves
            // 67 rows, or 68 when r2 pushes the floor down.
            int open = 0;
            for (int y = 20; y <= 172; ++y) open += px(252, y) == 0;
            EXPECT_EQ(open, p.gap - 1 + r2) << "phase " << p.phase;
            EXPECT_EQ(px(252, g.ceiling_bottom), 1);
            EXPECT_EQ(px(252, g.ceiling_bottom + 1), 0);
            EXPECT_EQ(px(252, g.floor_top), 1);
            EXPECT_EQ(px(252, g.floor_top - 1), 0);
        }
    }
}

TEST_F(Cave, AddedColumnStandsAtTheRightEdge) {
    game::add_cave_column();
    for (int x = 248; x <= 258; ++x) {
        // The column is six pixels wide and its floor ends at row 172, so both neighbours and row
        // 173 must stay blank.
        const int rock = x >= 250 && x <= 255 ? 1 : 0;
        EXPECT_EQ(px(x, 172), rock) << x;
        EXPECT_EQ(px(x, g.floor_top), rock) << x;
        EXPECT_EQ(px(x, 173), 0) << x;
    }
    EXPECT_EQ(px(252, g.floor_top - 1), 0);
}

struct PhaseLook {
    int phase;
    bool ceiling, island;
};

TEST_F(Cave, CeilingAndIslandByPhase) {
    const PhaseLook cases[] = {{1, false, false}, {2, false, false}, {3, true, false},
                               {4, true, true},   {5, true, true},   {9, true, true},
                               {10, true, true},  {11, true, false}};
    for (const auto& c : cases) {
        SetUp();
        set_phase(c.phase);
        // Entry 60 lies within the island's stretch of the profile, so here the phase alone
        // decides whether there is an island.
        g.profile_pos = 60;
        g.half_step = 1;
        next_random_bits({0, 0, 0});
        game::add_cave_column();
        EXPECT_EQ(px(250, 20), c.ceiling ? 1 : 0) << "phase " << c.phase;
        EXPECT_EQ(px(255, g.ceiling_bottom), c.ceiling ? 1 : 0) << "phase " << c.phase;
        EXPECT_EQ(px(252, g.ceiling_bottom + 1), 0) << "phase " << c.phase;
        const int mid = (g.floor_top + g.ceiling_bottom) / 2;
        EXPECT_EQ(px(252, mid), c.island ? 1 : 0) << "phase " << c.phase;
        // Phase 1 expects 1 change, phase 3 expects 2 and phase 4 expects 4.
        EXPECT_EQ(changes_down(252), (c.ceiling ? 1 : 0) + 1 + (c.island ? 2 : 0))
            << "phase " << c.phase;
    }
}

struct IslandCase {
    int entry;
    int half_step;  // -1: the table column of the entry, +1: its midpoint column
    bool island;
};

TEST_F(Cave, IslandLiesOverEntries51To79) {
    const IslandCase cases[] = {{50, -1, false}, {50, 1, false}, {51, -1, true},  {51, 1, true},
                                {79, -1, true},  {79, 1, true},  {80, -1, false}, {80, 1, false}};
    for (const auto& c : cases) {
        for (int r3 : {0, 1}) {
            SetUp();
            set_phase(4);
            g.half_step = static_cast<int16_t>(c.half_step);
            // A table column steps to the next entry before it is drawn, so it starts one entry
            // early: entry 51 is reached from 50 with -1, but from 51 itself with +1.
            g.profile_pos = static_cast<int16_t>(c.half_step == 1 ? c.entry : c.entry - 1);
            next_random_bits({0, 0, r3});
            game::add_cave_column();
            ASSERT_EQ(g.profile_pos, c.entry);
            const int mid = (g.floor_top + g.ceiling_bottom) / 2;
            const int want = c.island ? 1 : 0;
            // 6 rows of rock, or 7 with r3, across x 250..255
            EXPECT_EQ(px(250, mid - 2), want) << c.entry << " " << c.half_step;
            EXPECT_EQ(px(255, mid + 2 + r3), want) << c.entry << " " << c.half_step;
            EXPECT_EQ(px(252, mid + 3 + r3), want) << c.entry << " " << c.half_step;
            // The rows just outside must be open, which fixes the height: the island runs from mid
            // - 2 to mid + 3, or to mid + 4 with r3.
            EXPECT_EQ(px(252, mid - 3), 0);
            EXPECT_EQ(px(252, mid + 4 + r3), 0);
        }
    }
}

// A section is 238 columns from entry 0, or 237 when it starts on a table column; either way
// the column after the wrap is a midpoint column.
TEST_F(Cave, ColumnsPerSectionByHalfStep) {
    for (int start : {1, -1}) {
        SetUp();
        g.profile_pos = 0;
        g.half_step = static_cast<int16_t>(start);
        g.section = 1;
        int columns = 0;
        // The limit of 1000 ends the loop with a failed check if the section never changes.
        while (g.section == 1 && columns < 1000) {
            game::add_cave_column();
            ++columns;
        }
        // Each of the 119 entries gives a table and a midpoint column, 2 * 119 = 238; starting
        // with -1 leaves out the first midpoint.
        EXPECT_EQ(columns, start == 1 ? 238 : 237);
        EXPECT_EQ(g.profile_pos, 0);
        EXPECT_EQ(g.half_step, 1);
    }
}

struct StepCase {
    int pos, half_step;
    int pos_after, height;
};

// +1: a midpoint column of the entry and the next, in place; -1: on to the next entry.
TEST_F(Cave, HalfStepChoosesMidpointOrTableColumn) {
    // The heights follow from the profile: entry 69 is 44 and entry 70 is 46, so +1 at 69 gives 45
    // and -1 gives 46.
    const StepCase cases[] = {{10, 1, 10, 15}, {10, -1, 11, 16}, {3, 1, 3, 17},   {2, 1, 2, 16},
                              {93, 1, 93, 11}, {69, 1, 69, 45},  {69, -1, 70, 46}};
    for (const auto& c : cases) {
        g.profile_pos = static_cast<int16_t>(c.pos);
        g.half_step = static_cast<int16_t>(c.half_step);
        next_random_bits({0, 0});
        game::add_cave_column();
        EXPECT_EQ(g.profile_pos, c.pos_after) << c.pos << " " << c.half_step;
        EXPECT_EQ(g.half_step, -c.half_step);
        EXPECT_EQ(g.ceiling_bottom, c.height + g.cave_shift + 20) << c.pos << " " << c.half_step;
    }
}

struct FillCase {
    int start_pos, half_step, phase;
    int end_pos;
    int last_height;
};

TEST_F(Cave, FillCaveCoversThePlayfieldWithoutCountingTheWrap) {
    // Each fill ends 29 entries further on: 40 becomes 69, and 90 becomes 119, which wraps to 0.
    // Whole entries mean an even number of columns, so half_step ends as it began.
    const FillCase cases[] = {
        {90, 1, 1, 0, 14},   // ends on the table column of entry 0
        {90, -1, 3, 0, 15},  // ends on the midpoint column of entries 0 and 1
        {40, 1, 5, 69, 44},  // started elsewhere, island range included: still no island
        {40, -1, 10, 69, 45},
    };
    for (const auto& c : cases) {
        SetUp();
        set_phase(c.phase);
        g.profile_pos = static_cast<int16_t>(c.start_pos);
        g.half_step = static_cast<int16_t>(c.half_step);
        g.section = 4;
        game::fill_cave();
        EXPECT_EQ(g.profile_pos, c.end_pos) << c.start_pos << " " << c.half_step;
        EXPECT_EQ(g.half_step, c.half_step);
        EXPECT_EQ(g.section, 4);
        // The random bits are not fixed here, so either value of each bit is accepted.
        const int jitter = g.ceiling_bottom - (c.last_height + g.cave_shift + 20);
        EXPECT_TRUE(jitter == 0 || jitter == 1) << c.start_pos << " " << c.half_step;
        const int gap = g.floor_top - g.ceiling_bottom - g.cave_gap;
        EXPECT_TRUE(gap == 0 || gap == 1);
        const bool ceiling = c.phase > 2;
        for (int x = 78; x <= 258; ++x) {
            const bool in = x >= 80 && x <= 255;
            ASSERT_EQ(px(x, 172), in ? 1 : 0) << x;
            ASSERT_EQ(px(x, 20), in && ceiling ? 1 : 0) << x;
            if (in) {
                // Every column is checked from top to bottom, so a gap between neighbouring
                // columns or an island anywhere in the fill fails.
                ASSERT_EQ(changes_down(x), ceiling ? 2 : 1) << "island or hole at x " << x;
            }
        }
    }
}

}  // namespace
