#pragma once
// The ten user-defined guide entries kept in CUSTOM.dat.
