#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns an enlarging network kept as a layer list and a weight file (.param text and .bin) into
ONNX that OpenCV's dnn reads.

Only the layers the two enlarging networks use are known, each with exactly the parameters they
set; anything else is refused rather than guessed, since a wrong guess gives a picture that looks
almost right. The weight file is read in the order the layers need it, and a model is written
only when that order consumed every byte of it: a weight file of another network, or one cut
short, then fails here instead of enlarging with shifted weights.

The graph is written without any fixed size: every crop is expressed from both ends ("4 in from
each side"), so one model serves every tile size.

Usage: enlarge-model-onnx.py MODEL.param MODEL.bin OUT.onnx
"""
import os
import struct
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

MAGIC = 7767517
TAG_FP16 = 0x01306B47
OPSET = 11


class Refused(Exception):
    pass


def parse_params(fields):
    params = {}
    for field in fields:
        key, _, value = field.partition("=")
        key = int(key)
        if key <= -23300:
            items = value.split(",")
            count = int(items[0])
            if count != len(items) - 1:
                raise Refused(f"array parameter {field} does not hold {count} values")
            params[-23300 - key] = [float(v) for v in items[1:]]
        elif "." in value or "e" in value:
            params[key] = float(value)
        else:
            params[key] = int(value)
    return params


def read_param(path):
    with open(path, encoding="ascii") as f:
        lines = [line.split() for line in f if line.strip()]
    if not lines or lines[0] != [str(MAGIC)]:
        raise Refused(f"{path} is no layer list (magic {MAGIC} missing)")
    layer_count = int(lines[1][0])
    layers = []
    for fields in lines[2:]:
        kind, name, n_in, n_out = fields[0], fields[1], int(fields[2]), int(fields[3])
        inputs = fields[4 : 4 + n_in]
        outputs = fields[4 + n_in : 4 + n_in + n_out]
        params = parse_params(fields[4 + n_in + n_out :])
        layers.append((kind, name, inputs, outputs, params))
    if len(layers) != layer_count:
        raise Refused(f"{path} announces {layer_count} layers and lists {len(layers)}")
    return layers


class Weights:
    """The weight file, read front to back; remaining() tells what was left unread."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.at = 0

    def _take(self, size):
        if self.at + size > len(self.data):
            raise Refused(f"the weight file ends at byte {len(self.data)}, {size} more needed")
        chunk = self.data[self.at : self.at + size]
        self.at += size
        return chunk

    def tagged(self, count):
        """An array led by its storage tag: half floats (padded to 4 bytes) or plain floats."""
        (tag,) = struct.unpack("<I", self._take(4))
        if tag == TAG_FP16:
            raw = self._take((count * 2 + 3) // 4 * 4)
            return np.frombuffer(raw[: count * 2], dtype="<f2").astype(np.float32)
        if tag == 0:
            return np.frombuffer(self._take(count * 4), dtype="<f4").astype(np.float32)
        raise Refused(f"weights stored with tag {tag:#010x} at byte {self.at - 4}")

    def plain(self, count):
        return np.frombuffer(self._take(count * 4), dtype="<f4").astype(np.float32)

    def remaining(self):
        return len(self.data) - self.at


def expect(name, params, allowed):
    unknown = sorted(set(params) - set(allowed))
    if unknown:
        raise Refused(f"layer {name}: parameters {unknown} are not known here")


class Graph:
    def __init__(self):
        self.nodes = []
        self.initializers = []
        self.alias = {}
        self.input_name = None

    def name(self, blob):
        return self.alias.get(blob, blob)

    def constant(self, name, array):
        self.initializers.append(numpy_helper.from_array(np.ascontiguousarray(array), name))
        return name

    def node(self, op, inputs, output, layer, **attributes):
        self.nodes.append(helper.make_node(op, inputs, [output], name=f"{layer}_{op}", **attributes))
        return output

    def activation(self, layer, params, source, target):
        kind = params.get(9, 0)
        if kind == 0:
            self.alias[target] = source
        elif kind == 1:
            self.node("Relu", [source], target, layer)
        elif kind == 2:
            slope = params.get(10, [0.0])
            if len(slope) != 1:
                raise Refused(f"layer {layer}: leaky slope {slope}")
            self.node("LeakyRelu", [source], target, layer, alpha=float(slope[0]))
        elif kind == 4:
            self.node("Sigmoid", [source], target, layer)
        else:
            raise Refused(f"layer {layer}: activation {kind} is not known here")


def convolution(graph, weights, layer, transposed):
    kind, name, inputs, outputs, p = layer
    expect(name, p, [0, 1, 3, 4, 5, 6, 9, 10])
    out_ch, kernel, stride, pad = p[0], p.get(1, 1), p.get(3, 1), p.get(4, 0)
    size = p[6]
    if size % (out_ch * kernel * kernel):
        raise Refused(f"layer {name}: {size} weights do not fill {out_ch} kernels of {kernel}")
    in_ch = size // (out_ch * kernel * kernel)
    w = weights.tagged(size).reshape(out_ch, in_ch, kernel, kernel)
    b = weights.plain(out_ch) if p.get(5, 0) else np.zeros(out_ch, np.float32)
    attributes = dict(kernel_shape=[kernel, kernel], strides=[stride, stride], pads=[pad] * 4)
    if transposed:
        # The list keeps a transposed convolution's kernels output channel first; ONNX input first.
        w = w.transpose(1, 0, 2, 3)
    wn = graph.constant(f"{name}_w", w)
    bn = graph.constant(f"{name}_b", b)
    raw = f"{outputs[0]}_raw"
    op = "ConvTranspose" if transposed else "Conv"
    graph.node(op, [graph.name(inputs[0]), wn, bn], raw, name, **attributes)
    graph.activation(name, p, raw, outputs[0])


def inner_product(graph, weights, layer):
    # Only ever fed a global average (N, C, 1, 1), so it is a 1 x 1 convolution, which keeps the
    # blob four-dimensional for the channel scale that reads it.
    kind, name, inputs, outputs, p = layer
    expect(name, p, [0, 1, 2, 9])
    out_ch, size = p[0], p[2]
    if size % out_ch:
        raise Refused(f"layer {name}: {size} weights for {out_ch} outputs")
    w = weights.tagged(size).reshape(out_ch, size // out_ch, 1, 1)
    b = weights.plain(out_ch) if p.get(1, 0) else np.zeros(out_ch, np.float32)
    raw = f"{outputs[0]}_raw"
    graph.node(
        "Conv",
        [graph.name(inputs[0]), graph.constant(f"{name}_w", w), graph.constant(f"{name}_b", b)],
        raw,
        name,
        kernel_shape=[1, 1],
    )
    graph.activation(name, p, raw, outputs[0])


def crop(graph, layer):
    # The networks crop a skip connection to the size of the path it joins, which is always the
    # same offset short on both sides; written from both ends it holds for any input size.
    kind, name, inputs, outputs, p = layer
    expect(name, p, [0, 1])
    if len(inputs) != 2 or p.get(0, 0) != p.get(1, 0):
        raise Refused(f"layer {name}: only an equal crop against a reference is known here")
    offset = p.get(0, 0)
    starts = graph.constant(f"{name}_starts", np.array([offset, offset], np.int64))
    ends = graph.constant(f"{name}_ends", np.array([-offset, -offset], np.int64))
    axes = graph.constant(f"{name}_axes", np.array([2, 3], np.int64))
    graph.node("Slice", [graph.name(inputs[0]), starts, ends, axes], outputs[0], name)


def convert(param_path, bin_path):
    layers = read_param(param_path)
    weights = Weights(bin_path)
    graph = Graph()
    for layer in layers:
        kind, name, inputs, outputs, p = layer
        if kind == "Input":
            expect(name, p, [0, 1, 2])
            if graph.input_name or p.get(2) != 3:
                raise Refused(f"layer {name}: only one three-channel input is known here")
            graph.input_name = outputs[0]
        elif kind == "Convolution":
            convolution(graph, weights, layer, transposed=False)
        elif kind == "Deconvolution":
            convolution(graph, weights, layer, transposed=True)
        elif kind == "InnerProduct":
            inner_product(graph, weights, layer)
        elif kind == "Split":
            expect(name, p, [])
            for output in outputs:
                graph.alias[output] = graph.name(inputs[0])
        elif kind == "Pooling":
            # 0=1 average, 4=1 over the whole plane.
            if p != {0: 1, 4: 1}:
                raise Refused(f"layer {name}: only a global average is known here, not {p}")
            graph.node("GlobalAveragePool", [graph.name(inputs[0])], outputs[0], name)
        elif kind == "Scale":
            # -233: the scale comes from the second input, one factor per channel.
            if p != {0: -233} or len(inputs) != 2:
                raise Refused(f"layer {name}: only a scale by a second input is known here")
            graph.node("Mul", [graph.name(i) for i in inputs], outputs[0], name)
        elif kind == "Crop":
            crop(graph, layer)
        elif kind == "Eltwise":
            if p.get(0) != 1 or set(p) - {0} or len(inputs) != 2:
                raise Refused(f"layer {name}: only the sum of two inputs is known here")
            graph.node("Add", [graph.name(i) for i in inputs], outputs[0], name)
        else:
            raise Refused(f"layer {name}: the layer kind {kind} is not known here")
    left = weights.remaining()
    if left:
        raise Refused(f"{left} bytes of {bin_path} were left unread: it is not this list's")
    if graph.input_name is None:
        raise Refused(f"{param_path} has no input")

    last = graph.name(layers[-1][3][0])
    graph.nodes.append(helper.make_node("Identity", [last], ["output"], name="output"))
    shape = ["n", 3, "h", "w"]
    model = helper.make_model(
        helper.make_graph(
            graph.nodes,
            "enlarge",
            [helper.make_tensor_value_info(graph.input_name, TensorProto.FLOAT, shape)],
            [helper.make_tensor_value_info("output", TensorProto.FLOAT, ["n", 3, "H", "W"])],
            graph.initializers,
        ),
        opset_imports=[helper.make_opsetid("", OPSET)],
        producer_name="quillmere enlarge-model-onnx",
    )
    onnx.checker.check_model(model)
    return model


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    param_path, bin_path, target = argv[1:]
    try:
        model = convert(param_path, bin_path)
    except Refused as refusal:
        sys.exit(f"enlarge-model-onnx: {refusal}")
    partial = target + ".part"
    onnx.save(model, partial)
    os.replace(partial, target)


if __name__ == "__main__":
    main(sys.argv)
