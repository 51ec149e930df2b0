#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The enlarging networks' converter on small layer lists written here: it writes a model only
when the weight file is consumed exactly and every layer and parameter is one it knows."""
import os
import runpy
import struct
import sys
import tempfile
import types
import unittest

import numpy as np
import onnx
from onnx import numpy_helper

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "enlarge-model-onnx.py")
# Run by path, not imported: the script's name has dashes.
converter = types.SimpleNamespace(**runpy.run_path(SCRIPT, run_name="converter"))

FP16 = struct.pack("<I", 0x01306B47)

# A 3 -> 2 channel 3 x 3 convolution (leaky), then a 2 -> 3 transposed one of kernel 4, stride 2,
# crop 3: the two layers every enlarging network is made of.
PARAM = """7767517
3 3
Input            input  0 1 data 0=8 1=8 2=3
Convolution      conv   1 1 data a 0=2 1=3 5=1 6=54 9=2 -23310=1,0.100000
Deconvolution    up     1 1 a out 0=3 1=4 3=2 4=3 5=1 6=96
"""


def half(values):
    raw = np.asarray(values, dtype="<f2").tobytes()
    return FP16 + raw + b"\0" * (-len(raw) % 4)


def plain(values):
    return np.asarray(values, dtype="<f4").tobytes()


CONV_W = np.arange(54, dtype=np.float32).reshape(2, 3, 3, 3) / 64
UP_W = np.arange(96, dtype=np.float32).reshape(3, 2, 4, 4) / 128
WEIGHTS = half(CONV_W.ravel()) + plain([0.5, -0.25]) + half(UP_W.ravel()) + plain([1, 2, 3])


class Converter(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def files(self, param, weights):
        p = os.path.join(self.dir.name, "m.param")
        b = os.path.join(self.dir.name, "m.bin")
        with open(p, "w", encoding="ascii") as f:
            f.write(param)
        with open(b, "wb") as f:
            f.write(weights)
        return p, b

    def test_weights_land_where_the_layers_read_them(self):
        model = converter.convert(*self.files(PARAM, WEIGHTS))
        init = {t.name: numpy_helper.to_array(t) for t in model.graph.initializer}
        np.testing.assert_array_equal(init["conv_w"], CONV_W)
        np.testing.assert_array_equal(init["conv_b"], [0.5, -0.25])
        # A transposed convolution's kernels come output channel first and go input first.
        np.testing.assert_array_equal(init["up_w"], UP_W.transpose(1, 0, 2, 3))
        np.testing.assert_array_equal(init["up_b"], [1, 2, 3])
        ops = [n.op_type for n in model.graph.node]
        self.assertEqual(ops, ["Conv", "LeakyRelu", "ConvTranspose", "Identity"])
        up = next(n for n in model.graph.node if n.op_type == "ConvTranspose")
        attributes = {a.name: list(a.ints) for a in up.attribute}
        self.assertEqual(attributes["pads"], [3, 3, 3, 3])
        self.assertEqual(attributes["strides"], [2, 2])

    def test_refusals(self):
        unknown_layer = PARAM.replace("Deconvolution    up", "Interp           up")
        unknown_param = PARAM.replace("4=3 5=1 6=96", "4=3 5=1 6=96 7=2")
        int8 = WEIGHTS.replace(FP16, struct.pack("<I", 0x000D4B38), 1)
        cases = [
            ("a byte left over", PARAM, WEIGHTS + b"\0\0\0\0", "left unread"),
            ("the weights cut short", PARAM, WEIGHTS[:-4], "ends at byte"),
            ("a layer kind not known", unknown_layer, WEIGHTS, "Interp is not known"),
            ("a parameter not known", unknown_param, WEIGHTS, r"parameters \[7\]"),
            ("weights stored as int8", PARAM, int8, "tag 0x000d4b38"),
            ("no layer list", "7767516\n" + PARAM[8:], WEIGHTS, "magic"),
        ]
        for label, param, weights, words in cases:
            with self.subTest(label):
                with self.assertRaisesRegex(converter.Refused, words):
                    converter.convert(*self.files(param, weights))

    def test_a_refused_conversion_leaves_no_model(self):
        p, b = self.files(PARAM, WEIGHTS + b"\0\0\0\0")
        target = os.path.join(self.dir.name, "out.onnx")
        with self.assertRaises(SystemExit):
            converter.main(["enlarge-model-onnx.py", p, b, target])
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["m.bin", "m.param"])
        converter.main(["enlarge-model-onnx.py", *self.files(PARAM, WEIGHTS), target])
        onnx.checker.check_model(onnx.load(target))


if __name__ == "__main__":
    unittest.main()
