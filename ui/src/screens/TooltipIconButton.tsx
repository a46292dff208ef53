import type { LucideIcon } from "lucide-react";
import { Button, type ButtonProps } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";

export interface TooltipIconButtonProps {
  icon: LucideIcon;
  tooltip: string;
  /** Defaults to the tooltip. */
  label?: string;
  variant?: ButtonProps["variant"];
  size?: ButtonProps["size"];
  onClick?: () => void;
  disabled?: boolean;
  className?: string;
}

export function TooltipIconButton({
  icon: Icon,
  tooltip,
  label = tooltip,
  variant,
  size = "icon-sm",
  onClick,
  disabled,
  className,
}: TooltipIconButtonProps) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button variant={variant} size={size} aria-label={label} onClick={onClick} disabled={disabled} className={className}>
          <Icon aria-hidden />
        </Button>
      </TooltipTrigger>
      <TooltipContent>{tooltip}</TooltipContent>
    </Tooltip>
  );
}
