// Listed by no layer, for the layer check's own test.
