// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The large-n methods are compiled twice on x86-64, for every processor and with the fused
// multiply-add (engine/CMakeLists.txt), each copy in a namespace of its own, which this names;
// large_n_dispatch.cpp picks one at run time. Only the methods' own sources include this.
#ifdef PELLMORA_LARGE_N_FMA
#define PELLMORA_LARGE_N_VARIANT Fma
#else
#define PELLMORA_LARGE_N_VARIANT Portable
#endif
