object A: T
  L = (
    1
    (x [a, b])
    {00ff})
  C = <
    item
      P = <>
    end>
  B = {
    0A0B
    0C}
  S = []
end
