#pragma once
// Host indices of Silkrun's parameters, as registration returned them. A
// colour parameter's index is its red component; green and blue follow it.

struct ParamIndex {
    int style, morphSpeed, strands, length, thickness, flowSpeed, turbulence, clumping,
        direction, areaX, areaY, areaWidth, areaHeight, followSubject, combPicture, combLength,
        wrapShine, hairColor, customColor, darkStrands, colorDrag, shine, rainbowSplit, glow,
        strandOpacity, caustics, causticScale, causticSpeed, causticColor, refraction, drips,
        wetGrade, beatKick, quality, mix;
};
