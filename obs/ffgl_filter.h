#pragma once
// The "FFGL Effect" video filter: applies an FFGL 2 effect library to the
// source it is attached to, driving the effect only through plugMain.
#include <obs-module.h>

const obs_source_info& FfglFilterInfo();
