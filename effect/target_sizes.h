#pragma once
// Working sizes of the render targets for an output size and "Quality".

// The sim texture: one texel per strand point across, one row per strand.
constexpr int kStrandPoints = 32;
constexpr int kMaxStrands = 1024;

// The flow texture's width; its height follows the aspect ratio.
constexpr int kFlowWidth = 256;

struct Size2 {
    int width;
    int height;
};

// The "Quality" option as an index: 0 Auto, 1 Low, 2 Medium, 3 High, 4 Full Size.
int QualityIndex(float qualityValue);

// The strand texture: the output scaled to the quality's long-side limit, at least 16.
// unclamped receives the rounded size before the 16-texel floor.
Size2 StrandSize(int width, int height, int quality, Size2* unclamped = nullptr);

// The comb texture: half the strand size below "High", the strand size above.
Size2 CombSize(int width, int height, int quality);

// The light texture: the output within the quality's pixel budget.
Size2 LightSize(int width, int height, int quality);

// Height of the flow texture, keeping its texels about square.
int FlowHeight(float aspect);
