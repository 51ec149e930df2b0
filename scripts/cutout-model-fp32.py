#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the fp16 salient-object model into the fp32 one OpenCV's dnn can read.

The weights widen without loss. The casts that moved data between the halves become no-ops and
are taken out, and only the final mask stays an output, so the side outputs the training used
are not computed at full size for nothing.

Usage: cutout-model-fp32.py IN.onnx OUT.onnx
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

FP16, FP32 = TensorProto.FLOAT16, TensorProto.FLOAT
KEPT_OUTPUT = "output"


def widened(tensor):
    if tensor.data_type != FP16:
        return tensor
    return numpy_helper.from_array(numpy_helper.to_array(tensor).astype(np.float32), tensor.name)


def main(source, target):
    model = onnx.load(source)
    graph = model.graph

    for i, tensor in enumerate(graph.initializer):
        graph.initializer[i].CopyFrom(widened(tensor))

    # Every cast is between the two float widths (or float to float), so after widening each one
    # is an identity: its readers read its input instead. The cast that names the graph's output
    # stays, as the output's name belongs to it.
    alias = {}
    nodes = []
    for node in graph.node:
        for attribute in node.attribute:
            if attribute.type == onnx.AttributeProto.TENSOR:
                attribute.t.CopyFrom(widened(attribute.t))
        if node.op_type == "Cast":
            to = next(a.i for a in node.attribute if a.name == "to")
            if to not in (FP16, FP32):
                raise SystemExit(f"unexpected cast to type {to} in {node.name}")
            for attribute in node.attribute:
                if attribute.name == "to":
                    attribute.i = FP32
            if KEPT_OUTPUT not in node.output:
                alias[node.output[0]] = node.input[0]
                continue
        nodes.append(node)

    def resolved(name):
        while name in alias:
            name = alias[name]
        return name

    for node in nodes:
        for i, name in enumerate(node.input):
            node.input[i] = resolved(name)

    outputs = [o for o in graph.output if o.name == KEPT_OUTPUT]
    if len(outputs) != 1:
        raise SystemExit(f"the model has no output named {KEPT_OUTPUT}")

    # Only what the kept output needs, in the original order.
    needed = {KEPT_OUTPUT}
    kept = []
    for node in reversed(nodes):
        if any(o in needed for o in node.output):
            kept.append(node)
            needed.update(i for i in node.input if i)
    kept.reverse()

    del graph.node[:]
    graph.node.extend(kept)
    del graph.output[:]
    graph.output.extend(outputs)
    del graph.value_info[:]
    live = [t for t in graph.initializer if t.name in needed]
    del graph.initializer[:]
    graph.initializer.extend(live)
    for value in list(graph.input) + list(graph.output):
        if value.type.tensor_type.elem_type == FP16:
            value.type.tensor_type.elem_type = FP32

    onnx.checker.check_model(model)
    onnx.save(model, target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
