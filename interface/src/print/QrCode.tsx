// A QR code drawn as an SVG square: crisp at any print size, and readable from the screen.
import { useMemo } from 'react';
import { qrMatrix, qrPath, type QrLevel } from './qrMatrix';

export interface QrCodeProps {
  text: string;
  /** CSS size of the square, quiet zone included (e.g. "30mm", "160px"). */
  size: string;
  level?: QrLevel;
  label?: string;
}

export function QrCode({ text, size, level = 'M', label }: QrCodeProps) {
  const { path, viewBox } = useMemo(() => qrPath(qrMatrix(text, level)), [text, level]);
  return (
    <svg
      role="img"
      aria-label={label ?? 'QR code'}
      data-qr-text={text}
      width={size}
      height={size}
      viewBox={`0 0 ${viewBox} ${viewBox}`}
      shapeRendering="crispEdges"
      style={{ display: 'block', background: '#FFFFFF' }}
    >
      <path d={path} fill="#000000" />
    </svg>
  );
}
